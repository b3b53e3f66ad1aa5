#include "app/Application.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/FileName.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItem.h"
#include "platform/os/PosixFile.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitHandles.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "QtApplication.h"

// The editor's own crash protection, in real processes: a child edits the
// project as the user would, one edit per word from the test, and says on a
// pipe what each edit and each automatic backup left; the test then ends it by
// a signal and a second child starts over the same data folder.

namespace {

namespace fs = std::filesystem;

constexpr unsigned kDefaultSeed = 20261214;

unsigned seed()
{
    const char* text = std::getenv("QV_CRASH_SEED");
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : kDefaultSeed;
}

fs::path dataFolder()
{
    return fs::path(std::getenv("XDG_DATA_HOME")) / "quelmo2";
}

// The user settings store, written before the editor reads it.
void writeStore(const std::string& lines)
{
    fs::create_directories(dataFolder());
    std::ofstream(dataFolder() / "quelmo2.ini", std::ios::binary) << lines;
}

// One object as a line of text: place, section points, then every effect with every item's saved text.
std::string describe(const Edit::Object& object)
{
    std::ostringstream text;
    text << "L" << object.layer << " " << object.frame.start << "-" << object.frame.end << " s";
    for (const auto offset : object.frame.sectionOffsets) {
        text << offset << ",";
    }
    for (const auto& effect : object.effects.list) {
        text << " {" << System::wideToUtf8(effect->name);
        for (const Effect::EffectItem* item : effect->items) {
            text << ";" << System::wideToUtf8(item->name) << "=" << item->toString();
        }
        text << "}";
    }
    return text.str();
}

// Every object of every scene, one entry each, in a fixed order.
std::vector<std::string> describeModel()
{
    std::vector<std::string> objects;
    auto& edit = *System::Singleton<Edit::EditService>::getInstance();
    for (const auto& scene : edit.project.getSceneList()) {
        for (std::int32_t layer = 0; layer <= scene->layers.lastLayer; ++layer) {
            for (const auto& object : scene->layers.getEntry(layer).objects) {
                objects.push_back(describe(*object));
            }
        }
    }
    std::sort(objects.begin(), objects.end());
    return objects;
}

// A report: its kind and words, then the objects, separated by tabs, one line each.
std::string reportLine(const std::string& head, const std::vector<std::string>& objects)
{
    std::string line = head;
    for (const auto& object : objects) {
        line += "\t" + object;
    }
    return line + "\n";
}

void writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// One edit as a user makes it: a figure with the default output, sometimes a
// blur filter, one or two section points, and a position that moves between them.
void addObject(std::mt19937& random, int number)
{
    auto& edit = *System::Singleton<Edit::EditService>::getInstance();
    Edit::UpdateSection section = edit.beginUpdateSection();
    auto& scene = *edit.getCurrentScene();
    const std::int32_t layer = number % 5;
    const std::int32_t start = number * 100 + static_cast<std::int32_t>(random() % 10);
    const std::int32_t end = start + 30 + static_cast<std::int32_t>(random() % 60);
    const std::size_t position = scene.layers.createObject(L"図形", layer, start, end);
    const auto object = scene.layers.findEntry(layer)->objects[position];
    if (random() % 2 == 0) {
        object->addEffect(L"ぼかし");
    }
    object->addSection(start + 10, {});
    if (random() % 2 == 0) {
        object->addSection(start + 20, {});
    }
    for (const auto& effect : object->effects.list) {
        for (Effect::EffectItem* item : effect->items) {
            if (item->name == L"X") {
                std::string track;
                for (std::int32_t point = 0; point <= object->frame.getSectionCount(); ++point) {
                    track += std::to_string(static_cast<int>(random() % 400) - 200) + ",";
                }
                item->fromString(track + "直線移動,0");
            }
        }
    }
    section.objectsChanged = true;
}

// A forked child with a pipe each way.
class Child {
public:
    explicit Child(const std::function<int(int toTest, int fromTest)>& body)
    {
        int up[2];
        int down[2];
        EXPECT_EQ(::pipe2(up, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(down, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            int code = 99;
            try {
                code = body(up[1], down[0]);
            } catch (...) {
                code = 98;
            }
            ::_exit(code);
        }
        ::close(up[1]);
        ::close(down[0]);
        fromChild_ = up[0];
        toChild_ = down[1];
    }
    ~Child()
    {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        ::close(fromChild_);
        ::close(toChild_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void say(char word) { writeAll(toChild_, std::string(1, word)); }

    // The next line, or empty when the child ended or said nothing for a minute (a hang guard).
    std::string nextLine()
    {
        for (;;) {
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            pollfd ready{fromChild_, POLLIN, 0};
            if (::poll(&ready, 1, 60000) <= 0) {
                return std::string();
            }
            char buffer[4096];
            const ssize_t n = ::read(fromChild_, buffer, sizeof buffer);
            if (n <= 0) {
                return std::string();
            }
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    void signal(int number) { ::kill(pid_, number); }

    // The raw wait status.
    int wait()
    {
        if (status_ < 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = status;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int fromChild_ = -1;
    int toChild_ = -1;
    int status_ = -1;
    std::string pending_;
};

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        parts.push_back(line.substr(from, tab - from));
        if (tab == std::string::npos) {
            return parts;
        }
        from = tab + 1;
    }
}

// The editor that edits: an edit for every 'e' from the test, reported once committed.
int runEditingEditor(int toTest, int fromTest, unsigned seedValue, bool fastBackups)
{
    TestSupport::ensureQtApplication();
    Edit::EditService::setCommandLine({"quelmo2"});
    std::mt19937 random(seedValue);
    int edits = 0;
    App::Application application;
    application.setLoopEntry([&] {
        auto& edit = *System::Singleton<Edit::EditService>::getInstance();
        if (fastBackups) {
            // The minute timer of the backups, ticking fast: each tick counts as the interval.
            edit.backupHistory.timer.set(20, [&edit, toTest] {
                const std::wstring before = edit.backupHistory.getFile(0);
                edit.backupHistory.tick();
                const std::wstring after = edit.backupHistory.getFile(0);
                if (after != before) {
                    writeAll(toTest, reportLine("backup " + System::wideToUtf8(after), describeModel()));
                }
            });
        }
        Platform::Ui::addWaitHandle(fromTest, false, [&, toTest, fromTest] {
            char word = 0;
            if (::read(fromTest, &word, 1) != 1) {
                Platform::Ui::removeWaitHandle(fromTest);
                return;
            }
            addObject(random, edits);
            ++edits;
            writeAll(toTest, reportLine("edit " + std::to_string(edits), describeModel()));
        });
        writeAll(toTest, "ready\n");
    });
    application.run();
    return 0;
}

// The editor that starts over the same data folder: answers every box with
// `answer`, reports the boxes' texts, the backup list and the model, and closes.
int runStartingEditor(int toTest, int answer)
{
    TestSupport::ensureQtApplication();
    Edit::EditService::setCommandLine({"quelmo2"});
    Platform::Ui::setMessageBoxSink([toTest, answer](const Platform::Ui::MessageBoxRequest& request) {
        std::string text = System::wideToUtf8(request.text);
        std::replace(text.begin(), text.end(), '\n', ' ');
        writeAll(toTest, "box " + text + "\n");
        return answer;
    });
    App::Application application;
    application.setLoopEntry([toTest] {
        auto& edit = *System::Singleton<Edit::EditService>::getInstance();
        std::vector<std::string> backups;
        for (const auto& path : edit.backupHistory.getFileList()) {
            backups.push_back(System::wideToUtf8(path));
        }
        writeAll(toTest, reportLine("backups", backups));
        writeAll(toTest, reportLine("model", describeModel()));
        const auto* undo = System::Singleton<Undo::UndoService>::getInstance();
        writeAll(toTest, undo != nullptr && undo->isModified() ? "modified\n" : "saved\n");
        // Once the loop runs: before it, a quit is lost.
        Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); });
    });
    return application.run();
}

// How the faulting editor stops, once its project holds two edits.
enum class Fault {
    InsideEdit,            // SIGSEGV on the interface thread inside an edit that has moved an object
    ReaderWhileWriterWaits,  // SIGSEGV on a thread in a read section while the interface thread waits to edit
    WhileAnotherThreadEdits,  // SIGSEGV on the interface thread while another thread keeps the write lock
};

// A new reader is refused while a writer waits: the lock prefers writers.
bool writerWaits(Edit::EditLock& lock)
{
    bool refused = false;
    // From a thread of its own: the reader that holds the lock must not change its hold.
    std::thread([&lock, &refused] {
        refused = !lock.lockSharedWithin(0);
        if (!refused) {
            lock.unlockShared();
        }
    }).join();
    return refused;
}

// The editor that faults: an edit, optionally an automatic backup of it,
// a second edit, then the fault; reports the backup and the model before it.
int runFaultingEditor(int toTest, Fault fault, bool backup, unsigned seedValue)
{
    TestSupport::ensureQtApplication();
    Edit::EditService::setCommandLine({"quelmo2"});
    std::mt19937 random(seedValue);
    App::Application application;
    application.setLoopEntry([&] {
        auto& edit = *System::Singleton<Edit::EditService>::getInstance();
        addObject(random, 0);
        if (backup) {
            edit.backupHistory.minuteCount = edit.settings.autoBackupInterval;
            edit.backupHistory.autoBackupProject();
            writeAll(toTest,
                     reportLine("backup " + System::wideToUtf8(edit.backupHistory.getFile(0)), describeModel()));
        }
        addObject(random, 1);
        writeAll(toTest, reportLine("model", describeModel()));
        auto& lock = edit.getLock();
        std::atomic<bool> held{false};
        switch (fault) {
        case Fault::InsideEdit: {
            Edit::UpdateSection section = edit.beginUpdateSection();
            auto& layers = edit.getCurrentScene()->layers;
            const auto moved = layers.getEntry(0).objects.front();
            layers.setObjectLayer(moved, 9);
            ::raise(SIGSEGV);
            break;
        }
        case Fault::ReaderWhileWriterWaits: {
            std::thread reader([&edit, &lock, &held] {
                const Edit::ReadSection section = edit.getReadSection();
                held = true;
                while (!writerWaits(lock)) {
                    std::this_thread::yield();
                }
                ::raise(SIGSEGV);
            });
            reader.detach();
            while (!held) {
                std::this_thread::yield();
            }
            Edit::UpdateSection section = edit.beginUpdateSection();
            break;
        }
        case Fault::WhileAnotherThreadEdits: {
            std::thread writer([&lock, &held] {
                lock.lock();
                held = true;
                for (;;) {
                    ::pause();
                }
            });
            writer.detach();
            while (!held) {
                std::this_thread::yield();
            }
            ::raise(SIGSEGV);
            break;
        }
        }
    });
    application.run();
    return 0;
}

struct Report {
    std::string head;
    std::vector<std::string> objects;
};

Report parse(const std::string& line)
{
    std::vector<std::string> parts = splitTabs(line);
    Report report;
    report.head = parts.front();
    report.objects.assign(parts.begin() + 1, parts.end());
    return report;
}

bool endedBy(int status, int signal)
{
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

class CrashTest : public testing::Test {
protected:
    unsigned seed_ = seed();
    std::mt19937 random_{seed_};
    testing::ScopedTrace trace_{__FILE__, __LINE__, "QV_CRASH_SEED=" + std::to_string(seed_)};
};

// SIGSEGV after some edits: the process ends by it, and the next start asks,
// restores on OK and holds every object of the last edit it reported.
TEST_F(CrashTest, ASegmentationFaultIsRecoveredAtTheNextStart)
{
    writeStore("[Edit]\r\nEditResume=1\r\nAutoBackup=0\r\n");
    const int edits = 3 + static_cast<int>(random_() % 8);
    Report last;
    {
        Child editor([&](int toTest, int fromTest) { return runEditingEditor(toTest, fromTest, seed_, false); });
        ASSERT_EQ(editor.nextLine(), "ready");
        for (int i = 0; i < edits; ++i) {
            editor.say('e');
            last = parse(editor.nextLine());
            ASSERT_EQ(last.head, "edit " + std::to_string(i + 1));
        }
        editor.signal(SIGSEGV);
        EXPECT_TRUE(endedBy(editor.wait(), SIGSEGV)) << editor.wait();
    }
    ASSERT_EQ(last.objects.size(), static_cast<std::size_t>(edits));
    EXPECT_TRUE(fs::is_regular_file(dataFolder() / "recover.vnp2"));
    EXPECT_FALSE(fs::exists(dataFolder() / "resume.vnp2"));

    Child starter([](int toTest, int) { return runStartingEditor(toTest, Platform::Ui::kResultOk); });
    EXPECT_EQ(starter.nextLine(), "box 前回アプリケーションが正常に終了しませんでした  プロジェクトを復元しますか？");
    EXPECT_EQ(parse(starter.nextLine()).head, "backups");
    const Report model = parse(starter.nextLine());
    ASSERT_EQ(model.head, "model");
    for (const auto& object : last.objects) {
        EXPECT_NE(std::find(model.objects.begin(), model.objects.end(), object), model.objects.end())
            << "not restored: " << object;
    }
    EXPECT_EQ(starter.nextLine(), "modified") << "the restored work is in no file of the user's";
    EXPECT_EQ(starter.wait(), 0);
    // The run ended without the close's question, neither saving nor declining the restored work:
    // the next start offers it again.
    EXPECT_TRUE(fs::is_regular_file(dataFolder() / "recover.vnp2"));
}

// SIGKILL runs nothing; the automatic backup written before it is offered by
// the backup list of the next start and holds every object it held then.
TEST_F(CrashTest, AKilledEditorLeavesItsLastAutomaticBackup)
{
    writeStore("[Edit]\r\nEditResume=1\r\nAutoBackup=1\r\nAutoBackupInterval=1\r\n");
    const int edits = 2 + static_cast<int>(random_() % 6);
    Report backup;
    {
        Child editor([&](int toTest, int fromTest) { return runEditingEditor(toTest, fromTest, seed_, true); });
        ASSERT_EQ(editor.nextLine(), "ready");
        int reported = 0;
        while (reported < edits) {
            editor.say('e');
            // A backup may be reported before the edit's own line.
            for (Report line = parse(editor.nextLine());; line = parse(editor.nextLine())) {
                ASSERT_FALSE(line.head.empty()) << "the editor stopped reporting";
                if (line.head.rfind("edit ", 0) == 0) {
                    ++reported;
                    break;
                }
            }
        }
        // The edits are over: the next backup holds them all.
        do {
            backup = parse(editor.nextLine());
            ASSERT_FALSE(backup.head.empty()) << "no backup reported";
        } while (backup.head.rfind("backup ", 0) != 0 || backup.objects.size() != static_cast<std::size_t>(edits));
        editor.signal(SIGKILL);
        EXPECT_TRUE(endedBy(editor.wait(), SIGKILL));
    }
    const std::string path = backup.head.substr(std::string("backup ").size());
    EXPECT_FALSE(fs::exists(dataFolder() / "recover.vnp2"));

    // The backup list comes from the backup folder; the backup opens as the file menu opens one.
    Child starter([&](int toTest, int) {
        TestSupport::ensureQtApplication();
        Edit::EditService::setCommandLine({"quelmo2"});
        App::Application application;
        application.setLoopEntry([&] {
            auto& edit = *System::Singleton<Edit::EditService>::getInstance();
            std::vector<std::string> backups;
            for (const auto& listed : edit.backupHistory.getFileList()) {
                backups.push_back(System::wideToUtf8(listed));
            }
            writeAll(toTest, reportLine("backups", backups));
            edit.loadProject(System::utf8ToWide(path), true, true, true);
            writeAll(toTest, reportLine("model", describeModel()));
            // Once the loop runs: before it, a quit is lost.
            Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); });
        });
        return application.run();
    });
    const Report listed = parse(starter.nextLine());
    ASSERT_EQ(listed.head, "backups");
    EXPECT_NE(std::find(listed.objects.begin(), listed.objects.end(), path), listed.objects.end())
        << "backup not offered: " << path;
    const Report model = parse(starter.nextLine());
    ASSERT_EQ(model.head, "model");
    EXPECT_EQ(model.objects, backup.objects);
    EXPECT_EQ(starter.wait(), 0);
}

std::vector<fs::path> exceptionBackups()
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dataFolder() / "Backup", error)) {
        if (entry.path().filename().string().starts_with("ExceptionBackup_")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string logText()
{
    std::string text;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dataFolder() / "Log", error)) {
        text += fileBytes(entry.path());
    }
    return text;
}

// The first line of the text holding `words`; empty when none does.
std::string lineWith(const std::string& text, const std::string& words)
{
    const std::size_t at = text.find(words);
    if (at == std::string::npos) {
        return std::string();
    }
    const std::size_t begin = text.rfind('\n', at);
    const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
    return text.substr(from, text.find('\n', at) - from);
}

// A fault in the middle of an edit leaves no half-changed project behind: the
// recovery file is the project only while no edit can be running, else the
// newest automatic backup byte for byte, else nothing; the next start offers it.
TEST_F(CrashTest, AFaultDuringAnEditLeavesNoHalfChangedProject)
{
    enum class Left { Project, Backup, Nothing };
    const struct {
        const char* name;
        Fault fault;
        bool backup;
        Left left;
    } rows[] = {
        {"inside an edit that moved an object", Fault::InsideEdit, true, Left::Backup},
        {"reader while a writer waits", Fault::ReaderWhileWriterWaits, false, Left::Project},
        {"another thread edits past the wait", Fault::WhileAnotherThreadEdits, true, Left::Backup},
        {"another thread edits, no backup", Fault::WhileAnotherThreadEdits, false, Left::Nothing},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(dataFolder());
        writeStore("[Edit]\r\nAutoBackup=0\r\n[Logger]\r\nFileLogLevel=2\r\n");
        Report backup;
        Report model;
        {
            Child editor([&](int toTest, int) { return runFaultingEditor(toTest, row.fault, row.backup, seed_); });
            if (row.backup) {
                backup = parse(editor.nextLine());
                ASSERT_EQ(backup.head.rfind("backup ", 0), 0u) << backup.head;
            }
            model = parse(editor.nextLine());
            ASSERT_EQ(model.head, "model");
            // The recovery waits at most its deadline: the child ends by its fault.
            EXPECT_EQ(editor.nextLine(), "");
            EXPECT_TRUE(endedBy(editor.wait(), SIGSEGV)) << editor.wait();
        }
        const fs::path recover = dataFolder() / "recover.vnp2";
        const std::string log = logText();
        const std::vector<fs::path> written = exceptionBackups();
        const std::string backupPath = row.backup ? backup.head.substr(std::string("backup ").size()) : "";
        switch (row.left) {
        case Left::Project:
            ASSERT_EQ(written.size(), 1u);
            EXPECT_EQ(fileBytes(recover), fileBytes(written[0]));
            break;
        case Left::Backup: {
            EXPECT_TRUE(written.empty()) << written.front();
            ASSERT_TRUE(fs::is_regular_file(recover));
            EXPECT_EQ(fileBytes(recover), fileBytes(backupPath));
            const std::string named = lineWith(log, "recovery file from automatic backup : ");
            EXPECT_NE(named.find(fs::path(backupPath).filename().string()), std::string::npos) << log;
            break;
        }
        case Left::Nothing:
            EXPECT_TRUE(written.empty()) << written.front();
            EXPECT_FALSE(fs::exists(recover));
            EXPECT_NE(lineWith(log, "no automatic backup for the recovery file"), "") << log;
            break;
        }

        Child starter([](int toTest, int) { return runStartingEditor(toTest, Platform::Ui::kResultOk); });
        Report line = parse(starter.nextLine());
        if (row.left != Left::Nothing) {
            EXPECT_EQ(line.head, "box 前回アプリケーションが正常に終了しませんでした  プロジェクトを復元しますか？");
            line = parse(starter.nextLine());
        }
        EXPECT_EQ(line.head, "backups");
        const Report restored = parse(starter.nextLine());
        ASSERT_EQ(restored.head, "model");
        if (row.left != Left::Nothing) {
            EXPECT_EQ(restored.objects, row.left == Left::Backup ? backup.objects : model.objects);
        }
        EXPECT_EQ(starter.wait(), 0);
    }
}

}  // namespace
