#include "CaseServer.h"

#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {
namespace {

constexpr std::string_view kServerFlag = "--qv-case-server=";
// A server nobody asks for this long ends; the next asker starts another.
constexpr int kIdleMilliseconds = 30000;
constexpr std::size_t kMaxRequest = 1 << 20;
constexpr int kStreams = 3;
// The first answer, sent as the case starts (no wait status has this value); the asker takes a
// server that ends before it as one that went idle with the request still queued, and asks again.
constexpr int kStarted = 0x51564353;

// What the asker sends: its folder, its argument count, its arguments and its environment,
// each ending in a NUL, with its standard streams passed beside them.
struct Request {
    std::vector<char> bytes;  // owns the strings below
    const char* folder = nullptr;
    std::vector<char*> arguments;
    std::vector<char*> environment;
    int streams[kStreams] = {-1, -1, -1};
};

struct Running {
    pid_t pid;
    int pidfd;
    int connection;  // -1 once the asker has gone
};

void closeStreams(Request& request)
{
    for (int& fd : request.streams) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
}

bool parse(Request& request, std::size_t length)
{
    std::vector<char*> strings;
    char* at = request.bytes.data();
    char* end = at + length;
    while (at < end) {
        char* stop = static_cast<char*>(std::memchr(at, '\0', static_cast<std::size_t>(end - at)));
        if (stop == nullptr) {
            return false;
        }
        strings.push_back(at);
        at = stop + 1;
    }
    if (strings.size() < 3) {
        return false;
    }
    char* countEnd = nullptr;
    const unsigned long count = std::strtoul(strings[1], &countEnd, 10);
    if (*countEnd != '\0' || count == 0 || count > strings.size() - 2) {
        return false;
    }
    request.folder = strings[0];
    request.arguments.assign(strings.begin() + 2, strings.begin() + 2 + static_cast<std::ptrdiff_t>(count));
    request.environment.assign(strings.begin() + 2 + static_cast<std::ptrdiff_t>(count), strings.end());
    return true;
}

// Reads one request; the asker sends it as soon as it is connected.
bool receive(int connection, Request& request)
{
    const timeval patience{10, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    request.bytes.resize(kMaxRequest);
    iovec part{request.bytes.data(), request.bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kStreams)];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t length = recvmsg(connection, &message, MSG_CMSG_CLOEXEC);
    if (length <= 0) {
        return false;
    }
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS
            && header->cmsg_len == CMSG_LEN(sizeof(int) * kStreams)) {
            std::memcpy(request.streams, CMSG_DATA(header), sizeof(int) * kStreams);
        }
    }
    if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || request.streams[kStreams - 1] < 0) {
        closeStreams(request);
        return false;
    }
    return parse(request, static_cast<std::size_t>(length));
}

void answer(Running& case_, int status)
{
    if (case_.connection >= 0) {
        send(case_.connection, &status, sizeof status, MSG_NOSIGNAL);
        close(case_.connection);
        case_.connection = -1;
    }
}

// Serves until idle (then ends the process) or until it is the forked child of a request,
// which it returns.
Request* serve(const std::string& name)
{
    // Status 0 says that another server has the name; any other that none can serve.
    constexpr int kCannotServe = 3;
    // Forking is only sound while the program has one thread.
    if (TestSupport::processStatus("Threads:") != 1) {
        std::_Exit(kCannotServe);
    }
    const int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (listener < 0 || name.size() + 1 > sizeof address.sun_path) {
        std::_Exit(kCannotServe);
    }
    // An abstract name: it ends with the server, and a second server refused it has lost a
    // start-up race.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        std::_Exit(errno == EADDRINUSE ? 0 : kCannotServe);
    }
    if (listen(listener, 128) != 0) {
        std::_Exit(kCannotServe);
    }

    std::vector<Running> running;
    for (;;) {
        std::vector<pollfd> watched{{listener, POLLIN, 0}};
        for (const Running& case_ : running) {
            watched.push_back({case_.pidfd, POLLIN, 0});
            watched.push_back({case_.connection, POLLIN | POLLRDHUP, 0});
        }
        const int ready = poll(watched.data(), watched.size(), running.empty() ? kIdleMilliseconds : -1);
        if (ready < 0 && errno != EINTR) {
            std::_Exit(1);
        }
        if (ready == 0) {
            std::_Exit(0);
        }

        for (std::size_t i = 0; i < running.size(); ++i) {
            Running& case_ = running[i];
            if (watched[1 + 2 * i].revents != 0) {
                int status = 0;
                waitpid(case_.pid, &status, 0);
                answer(case_, status);
                close(case_.pidfd);
                case_.pid = 0;
            } else if (watched[2 + 2 * i].revents != 0) {
                // The asker sends nothing after its request: it has gone (ctest's time
                // limit), and its case goes with it.
                kill(-case_.pid, SIGKILL);
                kill(case_.pid, SIGKILL);
                close(case_.connection);
                case_.connection = -1;
            }
        }
        std::erase_if(running, [](const Running& case_) { return case_.pid == 0; });

        if ((watched[0].revents & POLLIN) == 0) {
            continue;
        }
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        auto* request = new Request;
        if (!receive(connection, *request)) {
            const int refused = 125 << 8;
            send(connection, &refused, sizeof refused, MSG_NOSIGNAL);
            close(connection);
            delete request;
            continue;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(listener);
            for (const Running& case_ : running) {
                close(case_.pidfd);
                if (case_.connection >= 0) {
                    close(case_.connection);
                }
            }
            close(connection);
            setpgid(0, 0);
            return request;
        }
        closeStreams(*request);
        delete request;
        const int pidfd = pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
        if (pidfd < 0) {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            const int failed = 125 << 8;
            send(connection, &failed, sizeof failed, MSG_NOSIGNAL);
            close(connection);
            continue;
        }
        // Its own group, so that ending the case ends what it started too.
        setpgid(pid, pid);
        send(connection, &kStarted, sizeof kStarted, MSG_NOSIGNAL);
        running.push_back({pid, pidfd, connection});
    }
}

// The forked child takes on the asker's streams, folder and environment.
void becomeCase(Request& request, int& argc, char**& argv)
{
    for (int i = 0; i < kStreams; ++i) {
        dup2(request.streams[i], i);
    }
    for (int fd : request.streams) {
        if (fd >= kStreams) {
            close(fd);
        }
    }
    if (chdir(request.folder) != 0) {
        std::perror("case server: the asker's folder");
        std::_Exit(125);
    }
    clearenv();
    for (char* entry : request.environment) {
        putenv(entry);
    }
    argc = static_cast<int>(request.arguments.size());
    request.arguments.push_back(nullptr);
    argv = request.arguments.data();
}

}  // namespace

void serveCasesIfAsked(int& argc, char**& argv)
{
    if (argc != 2 || std::string_view(argv[1]).rfind(kServerFlag, 0) != 0) {
        return;
    }
    // The request lives as long as the case: its environment's strings are the process's.
    Request* request = serve(std::string(std::string_view(argv[1]).substr(kServerFlag.size())));
    becomeCase(*request, argc, argv);
}

}  // namespace TestSupport
