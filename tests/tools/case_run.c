/* case_run PROGRAM [ARG...]: runs a test program as PROGRAM ARG... would run, through the
 * program's case server (tests/CaseServer.h), which it starts when none is running. The case
 * gets this process's folder, environment and standard streams; this process ends as the case
 * ends, with its status, and ending this process ends the case. QV_CASE_SERVER=0, or a server
 * that does not come up, runs the program itself instead. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

/* The server's answer as the case starts (tests/CaseServer.cpp); no wait status has this value. */
enum { kStarted = 0x51564353 };

static void run_directly(char** argv)
{
    execv(argv[0], argv);
    fprintf(stderr, "case_run: %s: %s\n", argv[0], strerror(errno));
    exit(127);
}

static uint64_t hash_text(uint64_t hash, const char* text)
{
    for (; text != NULL && *text != '\0'; ++text) {
        hash = (hash ^ (unsigned char)*text) * 1099511628211u;
    }
    return (hash ^ 0xff) * 1099511628211u;
}

static int connect_to(const char* name)
{
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    size_t length = strlen(name);
    memcpy(address.sun_path + 1, name, length);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (connect(fd, (struct sockaddr*)&address, (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + length)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

/* The server runs in a session of its own with no stream of ours, so that ctest, which waits
 * until the last holder of a test's output has gone, does not wait for it. */
static pid_t start_server(const char* program, const char* name)
{
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) {
            dup2(null, fd);
        }
        close_range(3, ~0u, 0);
        if (chdir("/") != 0) {
            _exit(127);
        }
        char flag[160];
        snprintf(flag, sizeof flag, "--qv-case-server=%s", name);
        execl(program, program, flag, (char*)NULL);
        _exit(127);
    }
    return pid;
}

static void pause_ms(long ms)
{
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}

static int send_request(int fd, char** argv, int argc)
{
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof folder) == NULL) {
        return -1;
    }
    size_t size = strlen(folder) + 1 + 16;
    for (int i = 0; i < argc; ++i) {
        size += strlen(argv[i]) + 1;
    }
    for (char** entry = environ; *entry != NULL; ++entry) {
        size += strlen(*entry) + 1;
    }
    char* bytes = malloc(size);
    if (bytes == NULL) {
        return -1;
    }
    size_t at = 0;
    at += (size_t)sprintf(bytes + at, "%s", folder) + 1;
    at += (size_t)sprintf(bytes + at, "%d", argc) + 1;
    for (int i = 0; i < argc; ++i) {
        at += (size_t)sprintf(bytes + at, "%s", argv[i]) + 1;
    }
    for (char** entry = environ; *entry != NULL; ++entry) {
        at += (size_t)sprintf(bytes + at, "%s", *entry) + 1;
    }

    int streams[3];
    for (int i = 0; i < 3; ++i) {
        streams[i] = fcntl(i, F_GETFD) >= 0 ? i : open("/dev/null", O_RDWR);
    }
    struct iovec part = {bytes, at};
    union {
        struct cmsghdr header;
        char space[CMSG_SPACE(sizeof streams)];
    } control;
    memset(&control, 0, sizeof control);
    struct msghdr message;
    memset(&message, 0, sizeof message);
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.space;
    message.msg_controllen = sizeof control.space;
    struct cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof streams);
    memcpy(CMSG_DATA(header), streams, sizeof streams);
    ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL);
    free(bytes);
    return sent == (ssize_t)at ? 0 : -1;
}

/* Starts a server and waits until it takes connections; -1 if none does. */
static int start_and_connect(const char* program, const char* name)
{
    pid_t server = start_server(program, name);
    int fd = -1;
    /* A busy machine may take seconds to load the program. A server that ends at once
     * with 0 lost the race to another one starting beside it; with another status it
     * cannot serve, and neither can the others. */
    for (int tries = 0; fd < 0 && tries < 600; ++tries) {
        int status = 0;
        if (server > 0 && waitpid(server, &status, WNOHANG) == server) {
            server = 0;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                break;
            }
        }
        pause_ms(tries < 50 ? 10 : 100);
        fd = connect_to(name);
    }
    return fd;
}

static int end_as(int status)
{
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: case_run PROGRAM [ARG...]\n");
        return 2;
    }
    char** program = argv + 1;
    const char* mode = getenv("QV_CASE_SERVER");
    struct stat file;
    char real[PATH_MAX];
    if ((mode != NULL && strcmp(mode, "0") == 0) || stat(program[0], &file) != 0
        || realpath(program[0], real) == NULL) {
        run_directly(program);
    }
    /* One server per build of the program and per setting that shapes how it loads. */
    uint64_t hash = hash_text(14695981039346656037u, real);
    hash = hash_text(hash, getenv("LD_PRELOAD"));
    hash = hash_text(hash, getenv("LD_LIBRARY_PATH"));
    hash = hash_text(hash, getenv("GLIBC_TUNABLES"));
    char name[100];
    snprintf(name, sizeof name, "qv-cases-%016llx-%llx-%lld.%09ld", (unsigned long long)hash,
             (unsigned long long)file.st_ino, (long long)file.st_mtim.tv_sec, file.st_mtim.tv_nsec);

    /* The server answers once as it starts the case and once as it ends. A server that ends
     * before its first answer went idle with our request queued and never ran the case, so
     * the case is asked again. */
    for (int attempt = 0; attempt < 5; ++attempt) {
        int fd = connect_to(name);
        if (fd < 0) {
            fd = start_and_connect(program[0], name);
        }
        if (fd < 0 || send_request(fd, program, argc - 1) != 0) {
            run_directly(program);
        }
        int status = 0;
        if (recv(fd, &status, sizeof status, MSG_WAITALL) != (ssize_t)sizeof status) {
            close(fd);
            continue;
        }
        if (status != kStarted) {
            return end_as(status); /* refused before starting */
        }
        if (recv(fd, &status, sizeof status, MSG_WAITALL) != (ssize_t)sizeof status) {
            fprintf(stderr, "case_run: the case server of %s ended during the case\n", program[0]);
            return 125;
        }
        return end_as(status);
    }
    run_directly(program);
    return 127;
}
