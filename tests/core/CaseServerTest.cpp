// The case server that ctest's cases of every test program go through (tests/CaseServer.h,
// tests/tools/case_run.c), asked for this program's own probe case.
#include <gtest/gtest.h>

#include "FileText.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Set only in the child that ask() forks. A test body that finds it is running as the probe and
// must not ask again, or the cases would start each other without end.
constexpr const char* kProbeVariable = "QV_CASE_PROBE";

// The probe: what a case sees of its start, then the end the asker chose.
void runProbe(const std::string& end)
{
    std::string line;
    std::getline(std::cin, line);
    // Flushed by hand because _Exit and abort end the process without flushing the stream buffers,
    // and the asker reads this text from a file.
    std::cout << "pid=" << getpid() << "\nfolder=" << std::filesystem::current_path().string()
              << "\nvalue=" << (std::getenv("QV_CASE_VALUE") ? std::getenv("QV_CASE_VALUE") : "")
              << "\ninput=" << line << "\n"
              << std::flush;
    std::cerr << "to the error stream\n" << std::flush;
    if (end == "exit7") {
        std::_Exit(7);
    }
    if (end == "abort") {
        // The default action makes abort end the process by SIGABRT even if a handler was
        // installed before, which is what the asker checks with WIFSIGNALED.
        std::signal(SIGABRT, SIG_DFL);
        std::abort();
    }
    if (end == "hang") {
        // Written after the pid line, so a reader who finds "ready" in the file can rely on the
        // pid being complete.
        std::cout << "ready\n" << std::flush;
        // pause returns after a handled signal, so the loop is needed to keep the case hanging.
        for (;;) {
            pause();
        }
    }
}

struct AskedCase {
    pid_t client = 0;
    std::filesystem::path out;
    std::filesystem::path err;
};

// The probe runs this same fixture in another process. With the pid in the folder name it gets a
// folder of its own, so its TearDown does not delete the files the asker still has to read.
class CaseServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("case-server-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Asks for this very case through the client, as ctest does, with the probe's end.
    AskedCase ask(const std::string& end, const char* serverMode = nullptr)
    {
        // The filter names the running test itself, so each test that calls this must look for the
        // probe variable first.
        const testing::TestInfo& info = *testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter = std::string("--gtest_filter=") + info.test_suite_name() + "." + info.name();
        // The link leads to the running test program, whatever path or folder it was started with.
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string client = std::string(std::getenv("QV_BINARY_DIR")) + "/bin/qv-case-run";
        AskedCase asked;
        asked.out = folder / (end + ".out");
        asked.err = folder / (end + ".err");
        const std::filesystem::path in = folder / "input.txt";
        TestSupport::writeText(in, "typed\n");
        asked.client = fork();
        if (asked.client == 0) {
            // Set after the fork, so the asking process keeps its own environment and does not
            // take itself for the probe.
            setenv(kProbeVariable, end.c_str(), 1);
            setenv("QV_CASE_VALUE", ("from the asker " + end).c_str(), 1);
            if (serverMode != nullptr) {
                setenv("QV_CASE_SERVER", serverMode, 1);
            }
            // 90 means the folder could not be entered and 91 below that the client could not be
            // started; neither is a code the rows expect. _exit leaves out the exit handlers and
            // stream buffers copied from the parent.
            if (chdir(folder.c_str()) != 0) {
                _exit(90);
            }
            // Descriptors 0 to 2 stay open across execl, so the client starts with these files as
            // its standard streams.
            dup2(open(in.c_str(), O_RDONLY), 0);
            dup2(open(asked.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            dup2(open(asked.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            execl(client.c_str(), client.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
            _exit(91);
        }
        return asked;
    }

    // Blocks until the child ends and returns the raw wait status, which callers must take apart
    // with the WIF macros.
    static int waitFor(pid_t pid)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    // Skips the four characters of "pid=" and reads up to the first non-digit, so "pid=123" before
    // a newline gives 123. Returns 0 if the line is not there yet, which the polling loop treats
    // as not started.
    static pid_t probePid(const std::string& output)
    {
        const auto at = output.find("pid=");
        return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + 4);
    }

    std::filesystem::path folder;
};

TEST_F(CaseServerTest, ACaseHasTheAskersFolderEnvironmentStreamsAndEnd)
{
    if (const char* end = std::getenv(kProbeVariable)) {
        runProbe(end);
        return;
    }
    // code is the exit status, or the signal number when signalled is true.
    struct Row {
        const char* end;
        const char* serverMode;
        bool served;
        bool signalled;
        int code;
    };
    // The two exit7 rows differ only in the server mode, so the same end must come back by both
    // routes.
    const Row rows[] = {
        {"pass", nullptr, true, false, 0},
        {"exit7", nullptr, true, false, 7},
        {"abort", nullptr, true, true, SIGABRT},
        {"exit7", "0", false, false, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.end) + (row.serverMode ? " without the server" : ""));
        const AskedCase asked = ask(row.end, row.serverMode);
        const int status = waitFor(asked.client);
        if (row.signalled) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), row.code);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), row.code);
        }
        const std::string output = TestSupport::readText(asked.out);
        EXPECT_NE(output.find("folder=" + folder.string() + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find(std::string("value=from the asker ") + row.end + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find("input=typed\n"), std::string::npos) << output;
        EXPECT_NE(TestSupport::readText(asked.err).find("to the error stream"), std::string::npos);
        // Served, the case is a process of the server's; otherwise the client became the program.
        EXPECT_EQ(probePid(output) != asked.client, row.served) << output;
    }
}

TEST_F(CaseServerTest, EndingTheAskerEndsItsCase)
{
    if (const char* end = std::getenv(kProbeVariable)) {
        runProbe(end);
        return;
    }
    const AskedCase asked = ask("hang");
    pid_t casePid = 0;
    // Looks up to 600 times at 50 ms intervals, about 30 seconds, and stops as soon as the pid is
    // known.
    for (int i = 0; i < 600 && casePid == 0; ++i) {
        const std::string output = TestSupport::readText(asked.out);
        if (output.find("ready\n") != std::string::npos) {
            casePid = probePid(output);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_NE(casePid, 0) << "the hanging case did not start";
    // If the client were the case itself, killing it would end the case trivially and prove
    // nothing.
    ASSERT_NE(casePid, asked.client);
    // SIGKILL cannot be caught, so the client has no chance to pass the end on to its case.
    kill(asked.client, SIGKILL);
    waitFor(asked.client);
    bool ended = false;
    for (int i = 0; i < 600 && !ended; ++i) {
        // Signal 0 sends nothing and only asks whether the process exists. A finished process
        // still counts until its parent has collected it, hence the polling.
        ended = kill(casePid, 0) != 0;
        if (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_TRUE(ended) << "case " << casePid << " outlived its asker";
    if (!ended) {
        // Keeps a failed check from leaving a process that pauses forever.
        kill(casePid, SIGKILL);
    }
}

// A server ends when idle; a request queued as it ends was never started, and is asked again
// (here the second server cannot serve, so the program runs directly).
TEST_F(CaseServerTest, ARequestQueuedAsTheServerGoesIdleIsAskedAgain)
{
    const std::string client = std::string(std::getenv("QV_BINARY_DIR")) + "/bin/qv-case-run";
    const std::string program = std::string(std::getenv("QV_SOURCE_DIR")) + "/tests/tools/case_server_idle.py";
    const std::filesystem::path state = folder / "starts";
    const std::filesystem::path out = folder / "idle.out";
    const std::filesystem::path err = folder / "idle.err";
    const pid_t asker = fork();
    if (asker == 0) {
        setenv("QV_CASE_IDLE_STATE", state.c_str(), 1);
        // An inherited mode could turn the server off, as "0" does in the rows above, and this
        // test needs it on.
        unsetenv("QV_CASE_SERVER");
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        execl(client.c_str(), client.c_str(), program.c_str(), "--the-case", static_cast<char*>(nullptr));
        _exit(91);
    }
    const int status = waitFor(asker);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 7) << TestSupport::readText(err);
    EXPECT_EQ(TestSupport::readText(out), "ran directly --the-case\n");
    // One line for each server start: the one that went idle, then the one tried when the request
    // was asked again.
    EXPECT_EQ(TestSupport::readText(state), "server\nserver\n") << "the request was not asked again";
}

}  // namespace
