#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Os {
class RecoveryWatch;
class TerminationRequest;
}

namespace App {

// Watches the start-up table: tests record the order and make a row fail.
class StartupObserver {
public:
    virtual ~StartupObserver() = default;
    // Called before a row is created; throwing here fails that row.
    virtual void creating(const std::string& row) { (void)row; }
    virtual void released(const std::string& row) { (void)row; }
};

using RestartStarter = std::function<bool(const std::filesystem::path&, const std::vector<std::string>&)>;

// The whole life of the process on the interface thread: creates every
// service in the table's order, runs the loop, releases in reverse.
class Application {
public:
    Application();
    ~Application();

    void setObserver(StartupObserver* observer) { observer_ = observer; }
    void setRestartStarter(RestartStarter starter) { restartStarter_ = std::move(starter); }
    // Runs before the loop starts, once start-up is complete (tests drive the loop with it).
    void setLoopEntry(std::function<void()> entry) { loopEntry_ = std::move(entry); }

    // Exit status: 0 after a normal exit, a restart or TERM, 1 after a failure.
    int run();

private:
    class Rows;
    void createRows(Rows& rows);
    void showStartupNotices();
    void shutdownWork();
    void watchMainWindowClose();
    void startRecoveryWatch();
    void watchTermination();
    void endTerminatedSession();

    StartupObserver* observer_ = nullptr;
    RestartStarter restartStarter_;
    std::function<void()> loopEntry_;
    // Alive from the end of start-up until the edit service is released.
    std::unique_ptr<Platform::Os::RecoveryWatch> recoveryWatch_;
    // From the end of start-up on, TERM ends the loop as a window close does.
    std::unique_ptr<Platform::Os::TerminationRequest> termination_;
    bool terminated_ = false;
};

}  // namespace App
