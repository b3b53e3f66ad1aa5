/*
 * Runs Python scripts through one long-lived interpreter process, reached over two pipes.
 * runPythonScript splits the arguments into words and, under a lock, hands them to a static
 * Runner. That starts the interpreter when none is held, sends the folder, arguments and
 * environment as length-prefixed texts, and reads back status, output and errors. A failed
 * exchange kills the interpreter, so the next call starts a new one.
 */
#include "PythonScript.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

extern char** environ;

namespace TestSupport {

namespace {

class Runner {
public:
    ~Runner()
    {
        // A forked child inherits this object and may run its destructor; only the process that
        // started the interpreter may kill it.
        if (owner_ == ::getpid()) {
            stop();
        }
    }

    ScriptRun run(const std::vector<std::string>& argv)
    {
        // A forked child (runChild, the case server's cases) must not answer its parent's
        // requests or read its answers: it starts an interpreter of its own.
        if (pid_ > 0 && owner_ != ::getpid()) {
            forget();
        }
        if (pid_ <= 0 && !start()) {
            return {};
        }
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            environment.emplace_back(*entry);
        }
        // The header counts arguments and variables; the folder that follows is not counted. Each
        // text goes as its byte length, a newline and its bytes, so newlines inside need no
        // escaping: "abc" is sent as "3\nabc".
        std::string request = std::to_string(argv.size()) + " " + std::to_string(environment.size()) + "\n";
        const auto add = [&request](const std::string& text) {
            request += std::to_string(text.size()) + "\n" + text;
        };
        std::error_code error;
        add(std::filesystem::current_path(error).string());
        for (const std::string& text : argv) {
            add(text);
        }
        for (const std::string& text : environment) {
            add(text);
        }
        ScriptRun result;
        if (!writeAll(request) || !readAnswer(result)) {
            // After a partial request or answer the position in the pipes is unknown, so this
            // interpreter cannot serve another script. The caller gets status -1 and no partial
            // output.
            stop();
            return {};
        }
        return result;
    }

private:
    bool start()
    {
        const char* source = std::getenv("QV_SOURCE_DIR");
        const std::string runner = std::string(source != nullptr ? source : ".") + "/tests/tools/script_runner.py";
        int toRunner[2];
        int fromRunner[2];
        // Close-on-exec keeps these ends out of other programs the tests start. The copies dup2
        // makes on 0 and 1 lose the flag, so the interpreter keeps just those two.
        if (::pipe2(toRunner, O_CLOEXEC) != 0) {
            return false;
        }
        if (::pipe2(fromRunner, O_CLOEXEC) != 0) {
            ::close(toRunner[0]);
            ::close(toRunner[1]);
            return false;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(toRunner[0], 0);
            ::dup2(fromRunner[1], 1);
            ::execl("/usr/bin/python3", "python3", runner.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toRunner[0]);
        ::close(fromRunner[1]);
        if (pid < 0) {
            ::close(toRunner[1]);
            ::close(fromRunner[0]);
            return false;
        }
        pid_ = pid;
        owner_ = ::getpid();
        requests_ = toRunner[1];
        answers_ = ::fdopen(fromRunner[0], "rb");
        // stop() works from pid_ and requests_, so both are set before fdopen can fail.
        return answers_ != nullptr || (stop(), false);
    }

    bool writeAll(const std::string& bytes)
    {
        // A runner that died must fail this request, not end the test program.
        const auto previous = ::signal(SIGPIPE, SIG_IGN);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(requests_, bytes.data() + done, bytes.size() - done);
            // Interrupted before any byte was taken: the same piece is tried again.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::signal(SIGPIPE, previous);
        return done == bytes.size();
    }

    bool readAnswer(ScriptRun& result)
    {
        long long outSize = -1;
        long long errSize = -1;
        // fgetc takes the newline, not the format: whitespace at the format's end would also
        // swallow blanks that begin the script's output.
        if (std::fscanf(answers_, "%d %lld %lld", &result.status, &outSize, &errSize) != 3 ||
            std::fgetc(answers_) != '\n' || outSize < 0 || errSize < 0) {
            return false;
        }
        result.output.resize(static_cast<std::size_t>(outSize));
        result.errors.resize(static_cast<std::size_t>(errSize));
        return std::fread(result.output.data(), 1, result.output.size(), answers_) == result.output.size() &&
               std::fread(result.errors.data(), 1, result.errors.size(), answers_) == result.errors.size();
    }

    void stop()
    {
        // Copied because forget() resets pid_, which is still needed to kill the process and to
        // reap it.
        const pid_t pid = pid_;
        if (pid <= 0) {
            return;
        }
        forget();
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    // In a forked child the interpreter is the parent's: close its ends, leave it running.
    void forget()
    {
        ::close(requests_);
        if (answers_ != nullptr) {
            std::fclose(answers_);
        }
        pid_ = -1;
        requests_ = -1;
        answers_ = nullptr;
    }

    // Above zero while an interpreter is held; the pipe ends below belong to it.
    pid_t pid_ = -1;
    // The process that started the interpreter; in a forked child it differs from getpid().
    pid_t owner_ = -1;
    int requests_ = -1;
    std::FILE* answers_ = nullptr;
};

// The words of a command line as a shell splits them: quotes group and are removed (a path
// written to a stream comes quoted), a backslash in double quotes escapes the next character.
std::vector<std::string> shellWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word being empty, so that "" still yields an empty argument.
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote == 0 && (c == ' ' || c == '\t' || c == '\n')) {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (c == quote) {
            quote = 0;
        } else if (c == '\\' && quote != '\'' && i + 1 < line.size()) {
            word += line[++i];
        } else {
            word += c;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

}  // namespace

ScriptRun runPythonScript(const std::string& script, const std::string& arguments)
{
    static std::mutex lock;
    static Runner runner;
    std::vector<std::string> argv{script};
    for (std::string& word : shellWords(arguments)) {
        argv.push_back(std::move(word));
    }
    // Held for the whole exchange: two threads would otherwise mix their requests and answers on
    // the same pipes.
    const std::lock_guard<std::mutex> hold(lock);
    return runner.run(argv);
}

}  // namespace TestSupport
