/*
 * Drives the edit service through a project's life: start, open, save, crash recovery, exit,
 * restart, reset and creation. Tests put files under a temporary root, set the open project's
 * state, queue dialog answers in the fakes, call the service, then compare the project, the disk,
 * the recent list, the log and the recorded questions. Several tests loop over rows in one
 * fixture, so a row has to clear what the row before it left behind. The exception and restart
 * flags, the command line and the listener lists are shared by the whole process, which is why the
 * fixture resets the first three and tests unsubscribe their listeners themselves.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "DialogFakes.h"
#include "EditFixture.h"
#include "FileFixture.h"
#include "FileText.h"
#include "core/ApplicationState.h"
#include "core/CoreHooks.h"
#include "core/IniFile.h"
#include "core/Text.h"
#include "effect/item/EffectItemFile.h"
#include "platform/os/PosixFile.h"

namespace fs = std::filesystem;

namespace {

using Edit::SaveAnswer;

// An input with two file items, so that a moved project has paths to update.
class FileItemEffect : public Effect::EffectBase {
public:
    // The effect name is also written as effect.name by projectText, so the reader can match the
    // section to this registered class. Changing it in one place alone would leave the media cases
    // without their file item.
    static constexpr const wchar_t* kName = L"試験ファイル";
    // The label of the first item is the key projectText writes the media path under. The second
    // label is not written there, so that item loads empty, which is why the moved cases list an
    // empty string as their second expected path.
    FileItemEffect()
        : EffectBase(kName, Effect::EffectKind::Input, Effect::EffectMedia::Video),
          first(items, L"ファイル", L"", L""), second(items, L"副ファイル", L"", L"")
    {
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<FileItemEffect>(); }

    // Declaration order matters: members are initialised in this order whatever the constructor's
    // list says, and each receives the shared item list. itemPaths walks that list, and the
    // expected paths put this item before the other one.
    Effect::EffectItemFile first;
    Effect::EffectItemFile second;
};

// These texts are compared whole with what the fakes recorded, after a prefix such as "confirm:"
// or "save?:". A changed character or line break in a message makes askedKinds fall through to the
// raw text, and the comparison then fails.
const std::wstring kRestoreText = L"前回アプリケーションが正常に終了しませんでした\n\nプロジェクトを復元しますか？";
const std::wstring kMovedText = L"プロジェクトファイルのパスが変更されています。\n\n"
                                L"以前のプロジェクトパスの配下の指定ファイルが存在しない場合は\n"
                                L"現在のプロジェクトパスの配下に変更しますか？";
const std::wstring kSaveText = L"現在の編集データは更新されています\nプロジェクトを保存しますか？";
const std::wstring kReadFailed = L"プロジェクトの読み込みに失敗しました";
const std::wstring kSaveFailed = L"プロジェクトの保存に失敗しました";

// A prepared file: where it lies (under the test's root), the scene name that
// tells which file was read, and the path stored inside it.
struct Prepared {
    // The place and the stored path differ on purpose for the recovery, restart, resume and backup
    // files: each lies in the data folder but names work/user.vnp2 inside. A case can thus tell
    // whether the opened project took its path from the file's content or from where the file was
    // read.
    const char* where;
    // Null marks a file that is not a project; prepare then writes a few plain bytes instead of
    // project text, and the stored path is not looked at.
    const char* scene;
    const char* stored;
    // A project with one object whose file item points here (under the root).
    const char* media = nullptr;
};

// The keys are the vocabulary of the case table: they name the files to create, the files to open
// and the files expected to remain. The start case checks the existence of every entry after each
// case, so a new entry is at once asserted absent wherever a case does not list it as left.
const std::map<std::string, Prepared>& preparedFiles()
{
    static const std::map<std::string, Prepared> files = {
        {"recover", {"data/recover.vnp2", "recover", "work/user.vnp2"}},
        {"restart", {"data/restart.vnp2", "restart", "work/user.vnp2"}},
        {"resume", {"data/resume.vnp2", "resume", "work/user.vnp2"}},
        {"backup", {"data/Backup/AutoBackup_2026-01-02_03-04-05-006.vnp2", "backup", "work/user.vnp2"}},
        {"a", {"work/a.vnp2", "a", "work/a.vnp2"}},
        {"capital", {"work/c.VNP2", "capital", "work/c.VNP2"}},
        // Moved from work/ to work/new/; its media stayed in work/.
        {"moved", {"work/new/m.vnp2", "moved", "work/m.vnp2", "work/media.png"}},
        {"media", {"work/media.png", nullptr, nullptr}},
        // Written by the cases, never prepared.
        {"current", {"work/current.vnp2", nullptr, nullptr}},
        {"chosen", {"work/chosen.vnp2", nullptr, nullptr}},
        {"user", {"work/user.vnp2", nullptr, nullptr}},
    };
    return files;
}

// The file services base comes first in the list, so it is constructed before the edit fixture and
// destroyed after it. The hooks and the fakes are members, hence in place before SetUp runs and
// gone before either base is torn down.
class LifecycleTest : protected Fixture::FileServices, public Fixture::EditTest {
protected:
    // The flags belong to the process, so a crash or restart simulated by an earlier test would
    // otherwise leak in. The effect has to be registered before a project naming it is read, and
    // the command line starts with a program name alone, which the parser skips, so no project is
    // opened by argument unless a test sets one.
    void SetUp() override
    {
        System::applicationExceptionOccurred = false;
        System::applicationRestartRequested = false;
        System::Singleton<Effect::EffectService>::getInstance()->registerEffect<FileItemEffect>();
        fs::create_directories(root / "work" / "new");
        fs::create_directories(fs::path(System::FileName::expandedPath(L"%Backup%")));
        Edit::EditService::setCommandLine({"quelmo2"});
    }

    void TearDown() override
    {
        System::applicationExceptionOccurred = false;
        System::applicationRestartRequested = false;
        Edit::EditService::setCommandLine({});
    }

    // Turns a path relative to the root into the wide form that the project path and the recent
    // list use, so expected values compare directly with them. A trailing slash survives:
    // "data/Backup/" stays a folder path without a file name, as the backup case expects.
    std::wstring full(const std::string& relative) const { return System::utf8ToWide((root / relative).string()); }
    fs::path fixed(const wchar_t* name) const { return fs::path(System::FileName::expandedPath(name)); }

    // Builds a minimal project as INI text with one 640x480 scene at 30/1. With a media path it
    // adds object section [0] on layer 0, frames 0 to 5, and its effect section [0.0] holding the
    // path. With an empty media string both sections are left out, so the project has no file
    // items.
    static std::string projectText(const std::string& stored, const std::string& sceneName, const std::string& media)
    {
        std::string text = "[project]\r\nversion=2001000\r\nfile=" + stored +
                           "\r\ndisplay.scene=0\r\npreview.scene=0\r\n[scene.0]\r\nscene=0\r\nname=" + sceneName +
                           "\r\nvideo.width=640\r\nvideo.height=480\r\nvideo.rate=30\r\nvideo.scale=1\r\n";
        if (!media.empty()) {
            text += "[0]\r\nlayer=0\r\nframe=0,5\r\n[0.0]\r\neffect.name=" + System::wideToUtf8(FileItemEffect::kName) +
                    "\r\nファイル=" + media + "\r\n";
        }
        return text;
    }

    // Writes one prepared file, creating its folder when needed. The key must exist in the table,
    // since at() throws for an unknown one. Stored and media paths are made absolute under the
    // root here, because the root differs from run to run and cannot stand in the table.
    void prepare(const std::string& key)
    {
        const Prepared& file = preparedFiles().at(key);
        const fs::path path = root / file.where;
        fs::create_directories(path.parent_path());
        if (file.scene == nullptr) {
            TestSupport::writeText(path, "png");
            return;
        }
        const std::string media = file.media ? (root / file.media).string() : std::string();
        TestSupport::writeText(path, projectText((root / file.stored).string(), file.scene, media));
    }

    // The open project before the action: scene 0 named "current".
    void openCurrent(bool modified, bool hasFile)
    {
        // Nothing is written to disk: hasFile only gives the project a path. A work/current.vnp2
        // found after the action is therefore proof that the service saved the open project. The
        // modified flag is set last, so the name and path assignments before it cannot disturb the
        // requested value.
        scene().name = L"current";
        edit.project.path = hasFile ? full("work/current.vnp2") : std::wstring();
        undo.setModified(modified);
    }

    // What the boxes asked, by kind.
    std::vector<std::string> askedKinds() const
    {
        // Reduces the recorded boxes to short words that a table can hold, keeping their order and
        // number. A text that matches no known kind is pushed unchanged, so an unexpected question
        // shows up in full in the failure output instead of being dropped.
        std::vector<std::string> kinds;
        for (const auto& text : fakes.asked) {
            if (text == L"confirm:" + kRestoreText) {
                kinds.push_back("restore");
            } else if (text == L"confirm:" + kMovedText) {
                kinds.push_back("moved");
            } else if (text == L"save?:" + kSaveText) {
                kinds.push_back("save?");
            } else if (text.starts_with(L"save:")) {
                kinds.push_back("save as");
            } else if (text.starts_with(L"error:指定のファイルが存在しません\n")) {
                // The box names the file on its second line.
                const std::wstring named = text.substr(text.find(L'\n') + 1);
                // Only the file name is kept, because the folder is the temporary root. A box
                // naming <root>/work/a.vnp2 on its second line becomes "missing a.vnp2".
                kinds.push_back("missing " + fs::path(named).filename().string());
            } else {
                kinds.push_back(System::wideToUtf8(text));
            }
        }
        return kinds;
    }

    // The paths of the file items of scene 0's objects.
    std::vector<std::wstring> itemPaths()
    {
        // Walks layers, objects, effects and items in stored order, so the result can be compared
        // position by position. The last layer's index is included in the loop. Items for which
        // getFilePath gives null are skipped, while a file item with an empty path still yields an
        // entry.
        std::vector<std::wstring> paths;
        const auto& layers = edit.project.findScene(0)->layers;
        for (std::int32_t i = 0; i <= layers.lastLayer; ++i) {
            for (const auto& object : layers.getEntry(i).objects) {
                for (const auto& effect : object->effects.list) {
                    for (const auto* item : effect->items) {
                        if (const auto* path = item->getFilePath()) {
                            paths.push_back(*path);
                        }
                    }
                }
            }
        }
        return paths;
    }

    // The backup timer runs on a loop that the tests never turn.
    System::ScopedHooks<System::CoreHooks> loopHooks{System::coreHooks(), [] {
        // Registration is answered with success but the callback is dropped, so a started backup
        // timer can be observed through its id while no automatic backup ever fires and adds files
        // or history entries behind a test's back.
        System::CoreHooks hooks;
        hooks.addLoopHandle = [](Sync::WaitHandle, std::function<void()>) { return true; };
        hooks.removeLoopHandle = [](Sync::WaitHandle) {};
        return hooks;
    }()};

    // The service is a singleton and outlives each test. Listeners subscribed here mostly capture
    // local variables by reference, so a test has to unsubscribe with the same owner before those
    // locals go out of scope; otherwise a later notice would write into dead storage.
    static Event::EventService& eventService() { return *System::Singleton<Event::EventService>::getInstance(); }

    Fixture::DialogFakes fakes;
};

// Counts the lines whose type, source and whole message match. Types are compared by address,
// since a captured line points at one of the named log type objects. Returning a number rather
// than a yes or no lets callers detect a message logged twice.
long countLines(const LogCapture& log, const System::Log::Type& type, const std::string& source,
                const std::string& message)
{
    long count = 0;
    for (const auto& line : log.snapshot()) {
        count += line.type == &type && line.source == source && line.message == message ? 1 : 0;
    }
    return count;
}

// Start goes through applicationBegin with a command line; the others call loadProject directly.
// OpenEntry does not ask to save, Backup keeps the folder alone as the project's path, and Recent
// and Drop lead to the same call, differing just in the scenario their cases describe.
enum class Caller { Start, OpenEntry, Recent, Backup, Drop };

struct Case {
    const char* name;
    Caller caller;
    // Keys of the prepared files that exist before the action. Files missing from this list are
    // removed first, so naming one in the arguments without listing it here makes a missing-file
    // case.
    std::vector<const char*> present;
    // Start: the arguments after the program name ("@key" is that prepared file);
    // otherwise the one file opened.
    std::vector<const char*> args;
    bool editResume;
    // The open project: unsaved changes, and whether it has a file.
    bool modified;
    bool hasFile;
    // Answers are taken from the front in the order the questions appear. The three queues must be
    // used up exactly: the test checks at the end that they are empty, so a queued answer nobody
    // asked for fails the case just as an unexpected question does.
    std::deque<bool> confirms;
    std::deque<SaveAnswer> saveAnswers;
    // An empty optional is Cancel in the file picker; a string is the chosen path, relative to the
    // root.
    std::deque<std::optional<const char*>> picks;

    // For Start cases this stays true, because applicationBegin's outcome is judged by the project
    // and the files and not by a return value.
    bool result;
    // Scene 0's name: the file read, "current" when the open project stayed, "Root" when reset.
    const char* scene;
    // Relative to the root; an empty string means that the project has no path at all, not that it
    // lies in the root.
    const char* path;
    // The complete set of prepared files that exist afterwards, not just the interesting ones. It
    // shows both deletions, such as the restart file once read, and creations, such as "current"
    // after a Yes in the save question.
    std::set<std::string> left;
    // Newest first, and complete. Saving the open project and then opening a.vnp2 gives
    // work/a.vnp2 followed by work/current.vnp2.
    std::vector<const char*> recent;
    bool modifiedAfter;
    std::vector<std::string> asked;
    // The file items of the opened project, when it has any.
    std::vector<const char*> items = {};
};

const std::vector<Case>& cases()
{
    using enum Caller;
    // The start cases pin down a precedence. A confirmed recovery file beats the argument, and a
    // declined one is deleted before the argument opens. With -restart neither the argument nor
    // the resume file is read, even when the restart file is absent. An argument that names a
    // missing file ends in a reset and does not fall back to the resume file. The resume file is
    // read only with the setting on and nothing before it, and with the setting off the project is
    // reset.
    static const std::vector<Case> table = {
        // Start.
        {"start, resume on, no file: the project stays", Start, {}, {}, true, false, false, {}, {}, {},
         true, "current", "", {}, {}, false, {}},
        {"start, resume off: a reset", Start, {}, {}, false, false, false, {}, {}, {},
         true, "Root", "", {}, {}, false, {}},
        {"start reads the resume file and keeps it", Start, {"resume"}, {}, true, false, false, {}, {}, {},
         true, "resume", "work/user.vnp2", {"resume"}, {"work/user.vnp2"}, false, {}},
        {"start, resume off: the resume file is not read", Start, {"resume"}, {}, false, false, false, {}, {}, {},
         true, "Root", "", {"resume"}, {}, false, {}},
        {"start opens the argument with its own path", Start, {"a", "resume"}, {"@a"}, true, false, false, {}, {},
         {}, true, "a", "work/a.vnp2", {"a", "resume"}, {"work/a.vnp2"}, false, {}},
        {"start ignores an argument whose extension is in capitals", Start, {"capital", "resume"}, {"@capital"},
         true, false, false, {}, {}, {}, true, "resume", "work/user.vnp2", {"capital", "resume"},
         {"work/user.vnp2"}, false, {}},
        {"start with a missing argument: error, then a reset", Start, {"resume"}, {"@nothing"}, true, false, false,
         {}, {}, {}, true, "Root", "", {"resume"}, {}, false, {"missing nothing.vnp2"}},
        {"start with -restart reads and deletes the restart file", Start, {"restart", "resume", "a"},
         {"-restart", "@a"}, true, false, false, {}, {}, {}, true, "restart", "work/user.vnp2", {"resume", "a"},
         {"work/user.vnp2"}, false, {}},
        {"start with -restart and no restart file opens nothing", Start, {"resume", "a"}, {"-restart", "@a"}, true,
         false, false, {}, {}, {}, true, "current", "", {"resume", "a"}, {}, false, {}},
        {"start after a crash, restored: the argument is ignored, the work counts as unsaved", Start,
         {"recover", "a", "resume"}, {"@a"}, true, false, false, {true}, {}, {}, true, "recover", "work/user.vnp2",
         {"recover", "a", "resume"}, {"work/user.vnp2"}, true, {"restore"}},
        {"start after a crash, declined: the argument opens", Start, {"recover", "a", "resume"}, {"@a"}, true,
         false, false, {false}, {}, {}, true, "a", "work/a.vnp2", {"a", "resume"}, {"work/a.vnp2"}, false,
         {"restore"}},
        // Callers of the open.
        {"open entry asks nothing, even when modified", OpenEntry, {"a"}, {"a"}, true, true, true, {}, {}, {}, true,
         "a", "work/a.vnp2", {"a"}, {"work/a.vnp2"}, false, {}},
        {"recent project, not modified", Recent, {"a"}, {"a"}, true, false, true, {}, {}, {}, true, "a",
         "work/a.vnp2", {"a"}, {"work/a.vnp2"}, false, {}},
        {"recent project, modified, Yes saves the open one first", Recent, {"a"}, {"a"}, true, true, true, {},
         {SaveAnswer::Yes}, {}, true, "a", "work/a.vnp2", {"a", "current"}, {"work/a.vnp2", "work/current.vnp2"},
         false, {"save?"}},
        {"recent project, modified, No discards", Recent, {"a"}, {"a"}, true, true, true, {}, {SaveAnswer::No}, {},
         true, "a", "work/a.vnp2", {"a"}, {"work/a.vnp2"}, false, {"save?"}},
        {"recent project, modified, Cancel keeps the open one", Recent, {"a"}, {"a"}, true, true, true, {},
         {SaveAnswer::Cancel}, {}, false, "current", "work/current.vnp2", {"a"}, {}, true, {"save?"}},
        {"dropped project, Yes then Cancel in Save As aborts", Drop, {"a"}, {"a"}, true, true, false, {},
         {SaveAnswer::Yes}, {std::nullopt}, false, "current", "", {"a"}, {}, true, {"save?", "save as"}},
        {"dropped project, Yes then a new file in Save As", Drop, {"a"}, {"a"}, true, true, false, {},
         {SaveAnswer::Yes}, {"work/chosen.vnp2"}, true, "a", "work/a.vnp2", {"a", "chosen"},
         {"work/a.vnp2", "work/chosen.vnp2"}, false, {"save?", "save as"}},
        {"backup keeps only its folder and enters no list", Backup, {"backup"}, {"backup"}, true, false, true, {},
         {}, {}, true, "backup", "data/Backup/", {"backup"}, {}, false, {}},
        {"missing file: error box, the open project stays", Recent, {}, {"a"}, true, true, true, {}, {}, {}, false,
         "current", "work/current.vnp2", {}, {}, true, {"missing a.vnp2"}},
        {"moved project whose media still exist: no question", OpenEntry, {"moved", "media"}, {"moved"}, true,
         false, false, {}, {}, {}, true, "moved", "work/new/m.vnp2", {"moved", "media"}, {"work/new/m.vnp2"},
         false, {}, {"work/media.png", ""}},
        {"moved project whose media are gone: asked once, OK moves them", OpenEntry, {"moved"}, {"moved"}, true,
         false, false, {true}, {}, {}, true, "moved", "work/new/m.vnp2", {"moved"}, {"work/new/m.vnp2"}, false,
         {"moved"}, {"work/new/media.png", ""}},
        {"moved project whose media are gone: Cancel keeps them", OpenEntry, {"moved"}, {"moved"}, true, false,
         false, {false}, {}, {}, true, "moved", "work/new/m.vnp2", {"moved"}, {"work/new/m.vnp2"}, false,
         {"moved"}, {"work/media.png", ""}},
    };
    return table;
}

TEST_F(LifecycleTest, StartAndOpenCallersOverFilesAnswersAndFlags)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty data folder and project.
        for (const auto& [key, file] : preparedFiles()) {
            // Clears the files in the table whether or not the previous case was expected to leave
            // them, including the ones that only a save can create.
            fs::remove(root / file.where);
        }
        // The reset comes before openCurrent, which then changes the fresh scene 0, and before the
        // recorded questions and messages are cleared, so anything the reset itself reports is not
        // counted for the case.
        edit.resetProject();
        edit.projectHistory.files.clear();
        fakes.asked.clear();
        fakes.statusMessages.clear();
        for (const char* key : c.present) {
            prepare(key);
        }
        openCurrent(c.modified, c.hasFile);
        edit.settings.editResume = c.editResume ? 1 : 0;
        fakes.confirms = c.confirms;
        fakes.saveAnswers = c.saveAnswers;
        for (const auto& pick : c.picks) {
            // Appending is enough because the previous case was checked to have left this queue
            // empty. The conversion is needed since the table holds paths relative to a root that
            // is known only at run time.
            fakes.files.push_back(pick ? std::optional<std::wstring>(full(*pick)) : std::nullopt);
        }

        // Keys outside the table are allowed and become a file in work/: "nothing" gives
        // work/nothing.vnp2, which no case creates. That is how the missing argument is produced.
        auto pathOf = [this](const std::string& key) {
            const auto found = preparedFiles().find(key);
            return full(found == preparedFiles().end() ? "work/" + key + ".vnp2" : found->second.where);
        };
        bool result = true;
        if (c.caller == Caller::Start) {
            std::vector<std::string> arguments = {"quelmo2"};
            for (const std::string argument : c.args) {
                // "@a" becomes the full path of the prepared file a, turned back to UTF-8 because
                // a command line holds narrow strings. An argument without the mark, such as
                // -restart, goes through as it is.
                arguments.push_back(argument.starts_with("@") ? System::wideToUtf8(pathOf(argument.substr(1)))
                                                              : argument);
            }
            Edit::EditService::setCommandLine(arguments);
            edit.applicationBegin();
        } else {
            // These callers need exactly the one file; at(0) throws if a case forgets it, rather
            // than opening something undefined.
            const std::wstring target = pathOf(c.args.at(0));
            const bool ask = c.caller != Caller::OpenEntry;
            result = edit.loadProject(target, ask, true, c.caller == Caller::Backup);
        }

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(System::wideToUtf8(edit.project.findScene(0)->name), c.scene);
        EXPECT_EQ(edit.project.path, *c.path ? full(c.path) : std::wstring());
        // Opening or resetting replaces the scenes, so a current scene still pointing at one of
        // the old project would pass the name check above yet fail here.
        EXPECT_EQ(edit.getCurrentScene(), edit.project.findScene(0));
        for (const auto& [key, file] : preparedFiles()) {
            EXPECT_EQ(fs::exists(root / file.where), c.left.count(key) != 0) << key;
        }
        std::vector<std::wstring> recent;
        for (const char* path : c.recent) {
            recent.push_back(full(path));
        }
        EXPECT_EQ(edit.projectHistory.files, recent);
        EXPECT_EQ(undo.isModified(), c.modifiedAfter);
        EXPECT_EQ(askedKinds(), c.asked);
        // A leftover answer means that a question the case expected was not asked, or that the
        // flow stopped before reaching it.
        EXPECT_TRUE(fakes.confirms.empty() && fakes.saveAnswers.empty() && fakes.files.empty());
        // The item paths are compared only when a case lists some; an empty list means "not
        // checked" and does not assert that the project has no file items.
        if (!c.items.empty()) {
            std::vector<std::wstring> items;
            for (const char* path : c.items) {
                items.push_back(*path ? full(path) : std::wstring());
            }
            EXPECT_EQ(itemPaths(), items);
        }
    }
}

}  // namespace

namespace {

// A read that fails partway must not leave a half-loaded project or the old one under a new path.
// Two kinds of bad source are each opened with four flag combinations, giving eight runs, and the
// outcome has to be the same in each: the empty Root project, no path, the old recent list, one
// error message and nothing asked.
TEST_F(LifecycleTest, FailedReadLeavesAnEmptyProjectWithoutPathWhateverTheFlags)
{
    // A folder where the file should be (the tests run as root, so no mode bits
    // make a file unreadable), and a file whose scene section lacks its number.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> sources = {
        {"folder", [](const fs::path& path) { fs::create_directories(path); }},
        {"bad scene section",
         [](const fs::path& path) { TestSupport::writeText(path, "[project]\r\nfile=/x/y.vnp2\r\n[scene.0]\r\nname=x\r\n"); }},
    };
    // ask-to-save, set-path, folder-only: the open entry, a recent project, a backup, the fixed files.
    const std::vector<std::array<bool, 3>> flags = {
        {false, true, false}, {true, true, false}, {true, true, true}, {false, false, false}};
    // Set back to zero inside the loop, after the setup, so the count covers one open. It lives
    // outside because the listener holds a reference to it for the whole test.
    int resets = 0;
    eventService().projectLoadListeners.subscribe(this, [&resets] { ++resets; });
    for (const auto& [name, make] : sources) {
        const fs::path path = root / "work" / (std::string(name) + ".vnp2");
        make(path);
        for (const auto& [ask, setPath, folderOnly] : flags) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(ask) + std::to_string(setPath) +
                         std::to_string(folderOnly));
            openCurrent(false, true);
            // A second scene makes the later size check meaningful: one scene afterwards shows
            // that the old project was emptied and not merely renamed.
            edit.project.getOrCreateScene(4);
            // A known entry tells an untouched list from an emptied one. It must survive, and the
            // failed file must not be added in front of it.
            edit.projectHistory.files = {L"/old/one.vnp2"};
            fakes.statusMessages.clear();
            fakes.footer.clear();
            resets = 0;
            LogCapture log;

            EXPECT_FALSE(edit.loadProject(System::utf8ToWide(path.string()), ask, setPath, folderOnly));
            EXPECT_TRUE(edit.project.path.empty());
            EXPECT_EQ(edit.project.scenes.size(), 1u);
            EXPECT_EQ(edit.project.findScene(0)->name, L"Root");
            EXPECT_EQ(edit.getCurrentScene(), edit.project.findScene(0));
            EXPECT_EQ(edit.projectHistory.files, std::vector<std::wstring>{L"/old/one.vnp2"});
            EXPECT_EQ(fakes.statusMessages, std::vector<std::wstring>{kReadFailed});
            // The footer text is set and then cleared. The empty string at the end shows that the
            // failing path also reaches the clearing step and leaves no "Loading..." standing.
            EXPECT_EQ(fakes.footer, (std::vector<std::wstring>{L"Loading...", L""}));
            EXPECT_FALSE(undo.isModified());
            // The reset's walk and the open's own.
            EXPECT_EQ(resets, 2);
            EXPECT_EQ(countLines(log, System::Log::INFO, "Edit::EditService::updateScene",
                                 "set current scnene [Root](0)"),
                      2);
            EXPECT_TRUE(fakes.asked.empty());
        }
    }
    eventService().projectLoadListeners.unsubscribe(this);
}

// The preview answers a change of the scene with a frame, whose render holds the edit lock shared
// while it runs. Opening a project must not announce the emptied project on its way: the read
// that follows would wait for that render, and the interface thread with it.
TEST_F(LifecycleTest, OpeningAProjectWaitsForNoRenderOfTheEmptiedOne)
{
    prepare("a");
    openCurrent(false, true);
    std::vector<std::wstring> announced;
    // Fulfilled once loadProject has returned. The shared future is copied into the render thread,
    // which uses it to learn whether the open finished while the render still held its read
    // section.
    std::promise<void> loadReturned;
    std::shared_future<void> released = loadReturned.get_future().share();
    std::future<bool> render;
    // Notices are recorded by scene name at the time of the call, but only the first one starts a
    // render. If the emptied project were announced, that first render would begin before the file
    // is read and the list would hold Root as well as "a".
    eventService().currentSceneListeners.subscribe(this, [&](int) {
        announced.push_back(edit.getCurrentScene()->name);
        if (render.valid()) {
            return;
        }
        std::promise<void> holding;
        std::future<void> held = holding.get_future();
        render = std::async(std::launch::async, [this, released, &holding] {
            Edit::ReadSection read = edit.getReadSection();
            holding.set_value();
            // Bounded only so that a load that waits for this render still ends and fails.
            return released.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        });
        // Returns to the load only after the render really holds the read section. Without this
        // wait the load might take its write lock first and the collision under test would depend
        // on thread timing. It also keeps the local promise alive until the other thread has set
        // it.
        held.wait();
    });

    EXPECT_TRUE(edit.loadProject(full("work/a.vnp2"), false, true, false));
    // Lets the render end. Had the open needed the lock meanwhile, it would have been stuck until
    // the render's wait ran out; the render would then return false, although the load itself
    // succeeded.
    loadReturned.set_value();
    eventService().currentSceneListeners.unsubscribe(this);

    // Must be fatal: calling get() on a future that was never assigned is undefined, which would
    // be the case if no notice arrived.
    ASSERT_TRUE(render.valid());
    EXPECT_TRUE(render.get()) << "the open waited for the render of the emptied project";
    EXPECT_EQ(announced, std::vector<std::wstring>{L"a"});
    EXPECT_EQ(edit.project.findScene(0)->name, L"a");
}

}  // namespace

namespace {

// The save runs in a child process because a lowered file size limit and an ignored signal affect
// the whole process. Changes to the project inside the child do not come back, so the parent
// learns the outcome through the exit status and by looking at the disk.
TEST_F(LifecycleTest, SaveOnAFullDiskAnswersFalseKeepsTheOldFileAndCancelsTheAskingAction)
{
    const fs::path target = root / "work" / "current.vnp2";
    const std::string old = "[project]\r\nfile=old\r\n";
    TestSupport::writeText(target, old);
    openCurrent(true, true);
    edit.projectHistory.files = {L"/old/one.vnp2"};
    // Each failed check is one bit of the child's exit status.
    const int code = TestSupport::runChild([this] {
        // Exceeding the size limit raises SIGXFSZ, whose default action ends the process. Ignored,
        // the write fails with an error instead, which is the path a full disk takes.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit counts bytes per file. The old file has 21 bytes, so it could be written
        // within the limit; a whole project does not fit, and the save breaks off midway.
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Eight checks use the bits 1 to 128, which just fill the eight bits an exit status
        // carries. A ninth check would be cut off and pass unnoticed. A status of 40, for example,
        // would mean that checks 8 and 32 failed: the error message was wrong and confirmSave
        // allowed the action.
        int failed = 0;
        failed |= edit.saveProject(edit.project.path, false) ? 1 : 0;
        failed |= undo.isModified() ? 0 : 2;
        failed |= edit.projectHistory.files == std::vector<std::wstring>{L"/old/one.vnp2"} ? 0 : 4;
        failed |= fakes.statusMessages == std::vector<std::wstring>{kSaveFailed} ? 0 : 8;
        failed |= fakes.footer == std::vector<std::wstring>{L"Saving...", L""} ? 0 : 16;
        // Yes in the save question: the failed save cancels what asked.
        fakes.saveAnswers = {SaveAnswer::Yes};
        failed |= edit.confirmSave() ? 32 : 0;
        fakes.saveAnswers = {SaveAnswer::Yes};
        // Opening with the save question on: the answer is Yes, the save fails, and the open must
        // not go ahead. The next check confirms that scene 0 is still the one being edited.
        failed |= edit.loadProject(edit.project.path, true, true, false) ? 64 : 0;
        failed |= edit.project.findScene(0)->name == L"current" ? 0 : 128;
        return failed;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(TestSupport::readText(target), old);
    // The two entries are current.vnp2 and the folder new, which SetUp creates. A third would be
    // the temporary of the failed save.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "work"), fs::directory_iterator()), 2) << "no temporary left";
}

// A project opened by a path relative to the starting folder, or spelled with "." or
// doubled separators, is kept by its absolute path: one file, one recent entry, and
// no move fix-up asked for it.
TEST_F(LifecycleTest, EverySpellingOfAProjectIsOneRecentEntry)
{
    prepare("a");
    // The working folder belongs to the process, so it is remembered here and put back before the
    // final checks. Two of the three spellings are relative and reach the file only while the root
    // is the working folder.
    const fs::path started = fs::current_path();
    fs::current_path(root);
    edit.projectHistory.files.clear();
    for (const std::wstring& spelling : {std::wstring(L"work/./a.vnp2"), full("work/a.vnp2"), std::wstring(L"./work//a.vnp2")}) {
        SCOPED_TRACE(System::wideToUtf8(spelling));
        EXPECT_TRUE(edit.loadProject(spelling, false, true, false));
        EXPECT_EQ(edit.project.path, full("work/a.vnp2"));
    }
    fs::current_path(started);
    // Three opens leave one entry. If a spelling were kept as given, it would differ as a string
    // from the others and be listed beside them.
    EXPECT_EQ(edit.projectHistory.files, std::vector<std::wstring>{full("work/a.vnp2")});
    EXPECT_TRUE(askedKinds().empty());
}

// A save killed midway leaves its temporary beside the project: opening or saving the
// project removes it, but not one a running save holds, one written moments ago, nor
// the temporaries of another file or names of another form.
TEST_F(LifecycleTest, OpeningOrSavingRemovesTheTemporariesOfKilledSaves)
{
    const fs::path project = root / "work" / "current.vnp2";
    // Collects names by their last extension, so it also sees the decoys that end in .tmp without
    // having the form of a save's temporary. The set is sorted, which gives the two killed files a
    // stable first and last.
    const auto temporaries = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(root / "work")) {
            if (entry.path().extension() == ".tmp") {
                names.insert(entry.path().filename().string());
            }
        }
        return names;
    };
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        for (const auto& entry : fs::directory_iterator(root / "work")) {
            if (entry.path().extension() == ".tmp") {
                fs::remove(entry.path());
            }
        }
        TestSupport::writeText(project, projectText(project.string(), "current", ""));
        // Two saves killed after writing part of the file, as SIGKILL leaves them.
        for (int i = 0; i < 2; ++i) {
            // SIGKILL ends the child without running destructors, so the partly written temporary
            // stays on disk. The helper reports a death by signal as 128 plus its number; 1 would
            // mean that the file could not be written, and 2 that the signal did not end the
            // child.
            EXPECT_EQ(TestSupport::runChild([&] {
                          Platform::Os::PosixFile file;
                          std::size_t done = 0;
                          if (!file.open(project, Platform::Os::PosixFile::Mode::WriteAtomic)
                              || !file.write("[project]", 9, done)) {
                              return 1;
                          }
                          std::raise(SIGKILL);
                          return 2;
                      }),
                      128 + SIGKILL);
        }
        std::set<std::string> killed = temporaries();
        // Fatal, because the next lines take the first and the last name as two different files;
        // with one name both would be the same and with none they would not exist.
        ASSERT_EQ(killed.size(), 2u);
        // Left a while ago; the same left just now stays until later.
        const auto earlier = fs::file_time_type::clock::now() - std::chrono::hours(1);
        // A time in the future counts as recent however slowly the test runs. With the real time
        // of writing, the result would depend on how old the cleaner lets a file become.
        const auto later = fs::file_time_type::clock::now() + std::chrono::hours(1);
        fs::last_write_time(root / "work" / *killed.begin(), earlier);
        fs::last_write_time(root / "work" / *killed.rbegin(), later);
        const std::string fresh = *killed.rbegin();
        // A save of another program that is running now, also written a while ago.
        Platform::Os::PosixFile running;
        // This handle stays open over the save or open below. Its file is dated an hour back as
        // well, so age cannot be what protects it: only the running save's hold on it can.
        ASSERT_TRUE(running.open(project, Platform::Os::PosixFile::Mode::WriteAtomic));
        fs::last_write_time(running.temporaryPath(), earlier);
        // Near misses, dated old enough to be removed: the temporary of another project, one whose
        // middle part ends in g and so is not hexadecimal, one with .tmp twice, and one without a
        // middle part. They show that the cleaner matches the full form of the name.
        const std::vector<std::string> others = {"other.vnp2.0123abcd.tmp", "current.vnp2.0123abcg.tmp",
                                                 "current.vnp2.0123abcd.tmp.tmp", "current.vnp2.tmp"};
        for (const std::string& name : others) {
            TestSupport::writeText(root / "work" / name, "x");
            fs::last_write_time(root / "work" / name, earlier);
        }
        LogCapture log;
        if (save) {
            openCurrent(true, true);
            EXPECT_TRUE(edit.saveProject(edit.project.path, false));
        } else {
            EXPECT_TRUE(edit.loadProject(System::utf8ToWide(project.string()), false, true, false));
        }
        // Six names must remain: the four decoys, the recent temporary and the one in use. Only
        // the older of the two killed files is gone, and the log has to name it once.
        std::set<std::string> left(others.begin(), others.end());
        left.insert(fresh);
        left.insert(running.temporaryPath().filename().string());
        EXPECT_EQ(temporaries(), left);
        EXPECT_EQ(countLines(log, System::Log::INFO, save ? "Edit::EditService::saveProject" : "Edit::EditService::loadProject",
                             "stale temporary file removed. file=" + (root / "work" / *killed.begin()).string()),
                  1);
        // Closed after the checks, since closing earlier would give up the hold that the
        // comparison depends on.
        running.close();
    }
}

// Each row saves to a file named after the row, while the project's own path stays
// work/current.vnp2. That separates the file written from the path recorded: the recent list and
// the file= value inside the saved text must both carry the project's path.
TEST_F(LifecycleTest, SaveTouchesFooterModifiedFlagAndRecentListOnlyWhenNotSilent)
{
    struct Row {
        const char* name;
        bool silent;
        bool blocked;  // a folder stands where the file goes
        bool result;
        bool modifiedAfter;
        std::vector<std::wstring> footer;
        bool pushed;
        std::vector<std::wstring> status;
    };
    const std::vector<Row> rows = {
        {"saved", false, false, true, false, {L"Saving...", L""}, true, {}},
        {"silent", true, false, true, true, {}, false, {}},
        {"failed", false, true, false, true, {L"Saving...", L""}, false, {kSaveFailed}},
        {"silent, failed", true, true, false, true, {}, false, {kSaveFailed}},
    };
    std::vector<std::string> calls;
    // The first two handlers are heard in every row, silent or failing, and the third in none,
    // because the second throws. The row's own result must not be affected by the exception.
    eventService().projectSaveListeners.subscribe(this, [&calls] { calls.push_back("first"); });
    // A failing handler ends the walk; the save goes on.
    eventService().projectSaveListeners.subscribe(this, [&calls] {
        calls.push_back("second");
        throw std::runtime_error("handler failed");
    });
    eventService().projectSaveListeners.subscribe(this, [&calls] { calls.push_back("third"); });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path target = root / "work" / (std::string(row.name) + ".vnp2");
        // A folder under the target's name makes the save fail without touching permissions. It
        // also explains the later check for a regular file: plain existence would be true here
        // even though nothing was saved.
        if (row.blocked) {
            fs::create_directories(target);
        }
        openCurrent(true, true);
        edit.projectHistory.files.clear();
        fakes.footer.clear();
        fakes.statusMessages.clear();
        calls.clear();
        LogCapture log;

        EXPECT_EQ(edit.saveProject(System::utf8ToWide(target.string()), row.silent), row.result);
        // A silent save writes the file and still leaves the project modified, because it serves a
        // copy and not the user's own save. Compare the first two rows: both succeed, but only the
        // first clears the flag.
        EXPECT_EQ(undo.isModified(), row.modifiedAfter);
        EXPECT_EQ(fakes.footer, row.footer);
        EXPECT_EQ(fakes.statusMessages, row.status);
        // The list takes the project's own path, not the written one.
        EXPECT_EQ(edit.projectHistory.files,
                  row.pushed ? std::vector<std::wstring>{full("work/current.vnp2")} : std::vector<std::wstring>{});
        EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
        EXPECT_EQ(fs::is_regular_file(target), row.result);
        EXPECT_EQ(countLines(log, System::Log::INFO, "Edit::EditService::saveProject",
                             "save project file : " + target.string()),
                  1);
        if (row.result) {
            System::IniFile written;
            written.loadFile(System::utf8ToWide(target.string()));
            EXPECT_EQ(written.getSection("project").findValue("file").text, (root / "work/current.vnp2").string());
        }
    }
    eventService().projectSaveListeners.unsubscribe(this);
}

// Saving the current project writes straight to its path when that path ends in a file name; a
// bare folder such as "work/", or no path, leads to the picker. Save As goes to the picker in each
// of its rows. The rows check which file is written, which path the project has afterwards and
// where the picker started.
TEST_F(LifecycleTest, SaveAsAndSaveCurrentChooseTheirFile)
{
    struct Row {
        const char* name;
        const char* path;  // the project's path before
        bool viaSaveAs;    // saveProjectAs, else saveCurrentProject
        std::deque<std::optional<const char*>> picks;
        bool result;
        const char* pathAfter;
        std::vector<std::string> asked;  // the pickers' start paths
        std::vector<const char*> written;
    };
    const std::vector<Row> rows = {
        {"current with a file name saves there", "work/one.vnp2", false, {}, true, "work/one.vnp2", {}, {"one"}},
        {"current without a file name asks in its folder", "work/", false, {"work/two.vnp2"}, true,
         "work/two.vnp2", {"work/"}, {"two"}},
        {"current of a new project asks", "", false, {"work/three.vnp2"}, true, "work/three.vnp2", {""}, {"three"}},
        {"save as, Cancel", "work/one.vnp2", true, {std::nullopt}, false, "work/one.vnp2", {"work/one.vnp2"}, {}},
        {"save as the same file", "work/one.vnp2", true, {"work/one.vnp2"}, true, "work/one.vnp2",
         {"work/one.vnp2"}, {"one"}},
        {"save as another file", "work/one.vnp2", true, {"work/four.vnp2"}, true, "work/four.vnp2",
         {"work/one.vnp2"}, {"four"}},
    };
    std::vector<int> sceneNotices;
    eventService().currentSceneListeners.subscribe(this, [&sceneNotices](int id) { sceneNotices.push_back(id); });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* name : {"one", "two", "three", "four"}) {
            fs::remove(root / "work" / (std::string(name) + ".vnp2"));
        }
        openCurrent(true, false);
        // An empty row path has to stay an empty string. Joined to the root it would become the
        // root folder, and the new-project row would no longer test a project without a path.
        const std::string start = *row.path ? (root / row.path).string() : std::string();
        edit.project.path = System::utf8ToWide(start);
        fakes.asked.clear();
        for (const auto& pick : row.picks) {
            fakes.files.push_back(pick ? std::optional<std::wstring>(full(*pick)) : std::nullopt);
        }
        // Emptied after the setup, so the notices counted are those of the save alone.
        sceneNotices.clear();

        EXPECT_EQ(row.viaSaveAs ? edit.saveProjectAs() : edit.saveCurrentProject(), row.result);
        EXPECT_EQ(edit.project.path, full(row.pathAfter));
        std::vector<std::wstring> asked;
        for (const auto& where : row.asked) {
            // The fake records the picker as "save:", the start path, a bar and the filter. For
            // the row with "work/" the start is that folder, and for a new project the part before
            // the bar is empty.
            asked.push_back(L"save:" + (where.empty() ? std::wstring() : full(where)) + L"|ProjectFile (*.vnp2)");
        }
        EXPECT_EQ(fakes.asked, asked);
        for (const char* name : {"one", "two", "three", "four"}) {
            // Compares contents by building a string; comparing the two character pointers would
            // test addresses, which need not be equal for equal literals.
            const bool expected = std::find_if(row.written.begin(), row.written.end(), [name](const char* w) {
                                      return std::string(w) == name;
                                  }) != row.written.end();
            EXPECT_EQ(fs::exists(root / "work" / (std::string(name) + ".vnp2")), expected) << name;
        }
        EXPECT_EQ(undo.isModified(), !row.result);
        // A new path is announced as a change of the current scene.
        const bool moved = row.pathAfter != std::string(row.path);
        // One notice for scene 0 is expected when the path changed, none otherwise. From "work/"
        // to work/two.vnp2 gives one; saving as the same file or cancelling gives none.
        EXPECT_EQ(sceneNotices, moved ? std::vector<int>{0} : std::vector<int>{});
    }
    eventService().currentSceneListeners.unsubscribe(this);
}

}  // namespace

namespace {

// Finds exception backups by their name prefix and ignores automatic ones. Directory order is
// unspecified, so callers check that there is one before they rely on which one it is.
std::vector<fs::path> exceptionBackups(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("ExceptionBackup_")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Recovery behaves differently by thread. On the interface thread the save handlers run, an error
// is shown and the timer is stopped; on another thread none of this happens, yet the backup and
// its copy are still written. The blocked rows show that the resume file goes even when no backup
// could be made.
TEST_F(LifecycleTest, RecoveryWritesTheExceptionBackupItsCopyAndDropsTheResumeFile)
{
    struct Row {
        const char* name;
        bool interfaceThread;
        bool backupBlocked;  // a plain file stands where the backup folder was
        bool written;
        std::vector<std::string> handlers;
        std::vector<std::wstring> status;
    };
    const std::vector<Row> rows = {
        {"interface thread", true, false, true, {"before save"}, {}},
        {"another thread", false, false, true, {}, {}},
        {"interface thread, no backup folder", true, true, false, {"before save"}, {kSaveFailed}},
        {"another thread, no backup folder", false, true, false, {}, {}},
    };
    std::vector<std::string> handlers;
    eventService().projectSaveListeners.subscribe(this, [&handlers] { handlers.push_back("before save"); });
    // The start makes this the interface thread.
    edit.applicationBegin();
    const fs::path backupFolder = fixed(L"%Backup%");
    const fs::path recover = fixed(L"%AppData%/recover.vnp2");
    const fs::path resume = fixed(L"%AppData%/resume.vnp2");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // remove_all is needed because the path may hold a folder with backups or, after a blocked
        // row, a plain file.
        fs::remove_all(backupFolder);
        fs::remove(recover);
        if (row.backupBlocked) {
            TestSupport::writeText(backupFolder, "not a folder");
        } else {
            fs::create_directories(backupFolder);
        }
        // Puts the resume file back for each row, so its absence afterwards is the recovery's
        // doing.
        prepare("resume");
        openCurrent(true, true);
        edit.backupHistory.files.clear();
        edit.projectHistory.files.clear();
        handlers.clear();
        fakes.statusMessages.clear();
        System::applicationExceptionOccurred = false;
        edit.backupHistory.startTimer();
        // Guards the later check on the id: if the timer had not started, an id of zero would look
        // like a timer that was stopped.
        ASSERT_NE(edit.backupHistory.timer.getId(), 0u);
        LogCapture log;

        if (row.interfaceThread) {
            edit.applicationRecovery();
        } else {
            // Joined at once, so the recovery has ended before its results are read and the two
            // threads do not touch the project at the same time.
            std::thread([this] { edit.applicationRecovery(); }).join();
        }

        EXPECT_TRUE(System::applicationExceptionOccurred);
        EXPECT_FALSE(fs::exists(resume));
        EXPECT_EQ(handlers, row.handlers);
        EXPECT_EQ(fakes.statusMessages, row.status);
        // Only the interface thread may stop the loop's timer.
        EXPECT_EQ(edit.backupHistory.timer.getId() == 0, row.interfaceThread);
        // A silent save: the user's flag and list stay.
        EXPECT_TRUE(undo.isModified());
        EXPECT_TRUE(edit.projectHistory.files.empty());
        EXPECT_EQ(fs::exists(recover), row.written);
        // With the folder blocked, no backup may be listed. The row ends here, since walking a
        // plain file as a folder would throw.
        if (!row.written) {
            EXPECT_TRUE(edit.backupHistory.files.empty());
            continue;
        }
        const auto backups = exceptionBackups(backupFolder);
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(edit.backupHistory.files, std::vector<std::wstring>{System::utf8ToWide(backups[0].string())});
        // The recovery file has to be identical to the exception backup, byte for byte.
        EXPECT_EQ(TestSupport::readText(recover), TestSupport::readText(backups[0]));
        // The backup still names the user's project.
        System::IniFile written;
        written.loadFile(System::utf8ToWide(recover.string()));
        EXPECT_EQ(written.getSection("project").findValue("file").text, (root / "work/current.vnp2").string());
        EXPECT_EQ(countLines(log, System::Log::INFO, "Edit::EditService::applicationRecovery",
                             "exception backup : " + backups[0].string()),
                  1);
    }
    eventService().projectSaveListeners.unsubscribe(this);
    // The last row leaves a plain file at this path; the folder is put back so that the fixture
    // ends in the state it began with.
    fs::remove(backupFolder);
    fs::create_directories(backupFolder);
}

// Off the interface thread, while an edit may be under way, the project is not
// written: the recovery file is the newest automatic backup (exception backups
// and older automatic ones are passed over), or none.
TEST_F(LifecycleTest, RecoveryDuringAnEditCopiesTheNewestAutomaticBackup)
{
    // Two situations keep recovery from writing the project: the failing thread reports that it is
    // itself inside an edit, or another thread holds the write lock for longer than recovery
    // waits. Both must fall back to copying an automatic backup, since the project may be half
    // changed.
    const struct {
        const char* name;
        Edit::EditLock::Hold faulting;
        bool writerHolds;  // this thread keeps the write lock through the recovery
        bool backups;
    } rows[] = {
        {"faulting thread inside an edit", Edit::EditLock::Hold::Exclusive, false, true},
        {"another thread edits past the wait", Edit::EditLock::Hold::None, true, true},
        {"inside an edit, no automatic backup", Edit::EditLock::Hold::Exclusive, false, false},
    };
    const fs::path backupFolder = fixed(L"%Backup%");
    const fs::path recover = fixed(L"%AppData%/recover.vnp2");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(backupFolder);
        fs::create_directories(backupFolder);
        fs::remove(recover);
        if (row.backups) {
            TestSupport::writeText(backupFolder / "AutoBackup_2026-01-02_03-04-05-006.vnp2", "older");
            TestSupport::writeText(backupFolder / "AutoBackup_2026-01-02_10-00-00-000.vnp2", "newest");
        }
        // Dated later than both automatic backups, so a search that looked at dates alone would
        // pick it. In the row without automatic ones it is the sole file, and must still not be
        // used.
        TestSupport::writeText(backupFolder / "ExceptionBackup_2026-01-03_00-00-00-000.vnp2", "exception");
        openCurrent(true, true);
        LogCapture log;
        // Held until the recovery thread has been joined. The recovery therefore has to finish
        // without getting the lock; if it waited without limit, the join would not return and the
        // test would hang.
        if (row.writerHolds) {
            edit.getLock().lock();
        }
        std::thread([this, &row] { edit.applicationRecovery(row.faulting, 20); }).join();
        if (row.writerHolds) {
            edit.getLock().unlock();
        }
        // Three files are the two automatic backups and the exception backup written above, one is
        // the exception backup alone. A higher number would mean that the project was written in
        // the middle of an edit.
        EXPECT_EQ(std::distance(fs::directory_iterator(backupFolder), fs::directory_iterator()), row.backups ? 3 : 1);
        if (!row.backups) {
            EXPECT_FALSE(fs::exists(recover));
            EXPECT_EQ(countLines(log, System::Log::INFO, "Edit::EditService::applicationRecovery",
                                 "no automatic backup for the recovery file"),
                      1);
            continue;
        }
        EXPECT_EQ(TestSupport::readText(recover), "newest");
        EXPECT_EQ(countLines(log, System::Log::INFO, "Edit::EditService::applicationRecovery",
                             "recovery file from automatic backup : "
                                 + (backupFolder / "AutoBackup_2026-01-02_10-00-00-000.vnp2").string()),
                  1);
    }
}

// Plays a crash and the following start in one process. Clearing the exception flag and resetting
// the project stand for the new process: after them the name "crashed" can come only from the
// recovery file.
TEST_F(LifecycleTest, RecoveryFileIsRestoredAtTheNextStart)
{
    openCurrent(true, true);
    scene().name = L"crashed";
    edit.applicationRecovery();
    System::applicationExceptionOccurred = false;
    edit.resetProject();
    fakes.confirms = {true};
    edit.applicationBegin();
    EXPECT_EQ(edit.project.findScene(0)->name, L"crashed");
    EXPECT_EQ(edit.project.path, full("work/current.vnp2"));
    EXPECT_TRUE(undo.isModified());
    // The exception backup stays listed.
    EXPECT_EQ(exceptionBackups(fixed(L"%Backup%")).size(), 1u);
}

// A restored project is the user's work in none of their files: the title shows it unsaved, a
// close asks, and the recovery file stays until the work is saved or the user declines it.
TEST_F(LifecycleTest, ARestoredProjectCountsAsModifiedUntilSavedOrDeclined)
{
    const fs::path recover = fixed(L"%AppData%/recover.vnp2");
    const fs::path user = root / "work/user.vnp2";
    // The ways a restored project can end. What they decide is whether recover.vnp2 survives: it
    // goes once the work is saved, declined or passed on to a restart, and stays after Cancel or
    // when the session ends with no answer given.
    enum class Then { Save, SaveAtClose, DeclineAtClose, CancelAtClose, OpenOtherDeclining, Restart, SessionEnds };
    const struct {
        const char* name;
        Then then;
        bool modified;
        bool recoverKept;
        // What the user's file holds afterwards: the restored scene, or nothing written.
        const char* userFile;
        std::vector<std::string> asked;
    } rows[] = {
        {"saved from the menu", Then::Save, false, false, "recover", {}},
        {"Yes at the close", Then::SaveAtClose, false, false, "recover", {"save?"}},
        {"No at the close", Then::DeclineAtClose, true, false, "", {"save?"}},
        {"Cancel at the close", Then::CancelAtClose, true, true, "", {"save?"}},
        {"another project opened, No", Then::OpenOtherDeclining, false, false, "", {"save?"}},
        {"a restart", Then::Restart, true, false, "", {}},
        {"the session ends without a question", Then::SessionEnds, true, true, "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The restart row sets this flag, and with it set the save question is not asked, so a row
        // after it would silently skip what it tests.
        System::applicationRestartRequested = false;
        fs::remove(user);
        fs::remove(fixed(L"%AppData%/restart.vnp2"));
        edit.resetProject();
        prepare("recover");
        prepare("a");
        std::vector<bool> heard;
        // Subscribed after the reset and before the start, so it hears the restoring alone.
        // Exactly one notice with true is expected; an extra false would show a title that
        // flickers through the saved state.
        eventService().modifiedListeners.subscribe(this, [&heard](bool value) { heard.push_back(value); });
        fakes.confirms = {true};
        edit.applicationBegin();
        ASSERT_EQ(edit.project.findScene(0)->name, L"recover");
        EXPECT_TRUE(undo.isModified()) << "restored";
        EXPECT_EQ(heard, std::vector<bool>{true}) << "the title shows the restored project unsaved";
        EXPECT_TRUE(fs::exists(recover)) << "kept while unsaved";
        // Drops the restore question, so the row's list covers only what the closing action asks.
        fakes.asked.clear();

        switch (row.then) {
        case Then::Save:
            EXPECT_TRUE(edit.saveCurrentProject());
            break;
        case Then::SaveAtClose:
        case Then::DeclineAtClose:
        case Then::CancelAtClose:
            fakes.saveAnswers = {row.then == Then::SaveAtClose      ? SaveAnswer::Yes
                                 : row.then == Then::DeclineAtClose ? SaveAnswer::No
                                                                    : SaveAnswer::Cancel};
            // A true answer means that the window may close, and the exit listeners then run as
            // they would at a real exit. A false answer is legitimate for Cancel alone, which the
            // other branch checks.
            if (edit.confirmSave()) {
                // The window closes, and the exit steps run.
                eventService().exitListeners.call();
            } else {
                EXPECT_EQ(row.then, Then::CancelAtClose);
            }
            break;
        case Then::OpenOtherDeclining:
            fakes.saveAnswers = {SaveAnswer::No};
            EXPECT_TRUE(edit.loadProject(full("work/a.vnp2"), true, true, false));
            break;
        case Then::Restart:
            edit.applicationRestart();
            EXPECT_TRUE(fs::exists(fixed(L"%AppData%/restart.vnp2")));
            break;
        case Then::SessionEnds:
            // Changes the project after it was restored. The exit then has to write recover.vnp2
            // afresh; if it merely kept the old file, the check below would read "recover" and not
            // "edited".
            scene().name = L"edited";
            eventService().exitListeners.call();
            break;
        }
        // Done inside the loop because the vector it fills belongs to this row.
        eventService().modifiedListeners.unsubscribe(this);
        EXPECT_EQ(undo.isModified(), row.modified);
        EXPECT_EQ(fs::exists(recover), row.recoverKept);
        EXPECT_EQ(askedKinds(), row.asked);
        // The file is read back as a project to see which scene it holds. An empty expectation
        // means that the user's file, removed before the row, must still be absent: declining or
        // closing may not create it.
        if (*row.userFile) {
            Edit::Project written;
            written.loadProjectFile(user.wstring());
            EXPECT_EQ(System::wideToUtf8(written.findScene(0)->name), row.userFile);
        } else {
            EXPECT_FALSE(fs::exists(user));
        }
        if (row.then == Then::SessionEnds) {
            Edit::Project kept;
            kept.loadProjectFile(recover.wstring());
            EXPECT_EQ(kept.findScene(0)->name, L"edited") << "the next start offers the work as it was left";
        }
    }
    System::applicationRestartRequested = false;
}

// The resume file needs both conditions: the setting on and no exception recorded. After a failure
// the recovery file takes its place. In the three rows the timer must stop, and because the save
// is silent the modified flag and the recent list stay as they were.
TEST_F(LifecycleTest, ExitWritesTheResumeFileOnlyWhenOnAndNotFailed)
{
    const struct {
        bool editResume;
        bool failed;
        bool written;
    } rows[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    const fs::path resume = fixed(L"%AppData%/resume.vnp2");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.editResume) + std::to_string(row.failed));
        fs::remove(resume);
        openCurrent(true, true);
        edit.projectHistory.files.clear();
        edit.settings.editResume = row.editResume ? 1 : 0;
        System::applicationExceptionOccurred = row.failed;
        edit.backupHistory.startTimer();
        // Makes sure a timer is running, so the zero id expected after the exit proves that it was
        // stopped.
        ASSERT_NE(edit.backupHistory.timer.getId(), 0u);

        eventService().exitListeners.call();
        EXPECT_EQ(fs::exists(resume), row.written);
        EXPECT_EQ(edit.backupHistory.timer.getId(), 0u);
        EXPECT_TRUE(undo.isModified());
        EXPECT_TRUE(edit.projectHistory.files.empty());
    }
}

// The restart file is written before the quit is posted, so a file that cannot be written refuses
// the restart: the flag stays false, the program goes on and a warning says why. A running file
// output refuses it as well, and a second request while one is pending does nothing.
TEST_F(LifecycleTest, RestartSavesTheRestartFileFirstAndIsRefusedWhenItCannot)
{
    struct Row {
        const char* name;
        bool requestedBefore;
        bool outputRunning;
        bool restartBlocked;  // a folder stands where the restart file goes
        bool requested;
        int quits;
        bool written;
        const char* warning;
    };
    const std::vector<Row> rows = {
        {"restarts", false, false, false, true, 1, true, nullptr},
        {"already requested", true, false, false, true, 0, false, nullptr},
        {"file output running", false, true, false, false, 0, false, "can not restart because output file"},
        {"restart file not writable", false, false, true, false, 0, false,
         "can not restart because restart file not saved"},
    };
    const fs::path restart = fixed(L"%AppData%/restart.vnp2");
    int quits = 0;
    bool outputRunning = false;
    // The quit is counted instead of posted, so the test's process is not asked to end. Both hooks
    // refer to locals that the rows change.
    fakes.hooks->postQuit = [&quits] { ++quits; };
    fakes.hooks->isOutputRunning = [&outputRunning] { return outputRunning; };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A blocked row leaves a folder at this path, and a successful one leaves a file;
        // remove_all handles both.
        fs::remove_all(restart);
        if (row.restartBlocked) {
            fs::create_directories(restart);
        }
        openCurrent(true, true);
        System::applicationRestartRequested = row.requestedBefore;
        outputRunning = row.outputRunning;
        quits = 0;
        LogCapture log;

        edit.applicationRestart();
        EXPECT_EQ(System::applicationRestartRequested, row.requested);
        EXPECT_EQ(quits, row.quits);
        EXPECT_EQ(fs::is_regular_file(restart), row.written);
        EXPECT_TRUE(undo.isModified());
        // Counts warnings of any text and then the expected one, so a refusal that logs an
        // additional or a different warning fails too.
        long warnings = 0;
        for (const auto& line : log.snapshot()) {
            warnings += line.type == &System::Log::WARN ? 1 : 0;
        }
        EXPECT_EQ(warnings, row.warning ? 1 : 0);
        if (row.warning) {
            EXPECT_EQ(countLines(log, System::Log::WARN, "Edit::EditService::applicationRestart", row.warning), 1);
        }
        if (row.requested && !row.requestedBefore) {
            // Once a restart is under way nothing asks to save.
            EXPECT_TRUE(edit.confirmSave());
            EXPECT_TRUE(fakes.asked.empty());
        }
    }
    fs::remove_all(restart);
}

// The save question depends on two things: unsaved changes and no restart under way. The return
// value says whether the asking action may go on, so Yes after a good save and No both give true,
// while Cancel gives false.
TEST_F(LifecycleTest, ConfirmSaveAsksOnlyForUnsavedChanges)
{
    struct Row {
        const char* name;
        bool restartRequested;
        bool modified;
        std::optional<SaveAnswer> answer;
        bool result;
        bool saved;
    };
    const std::vector<Row> rows = {
        {"not modified", false, false, std::nullopt, true, false},
        {"restart under way", true, true, std::nullopt, true, false},
        {"Yes", false, true, SaveAnswer::Yes, true, true},
        {"No", false, true, SaveAnswer::No, true, false},
        {"Cancel", false, true, SaveAnswer::Cancel, false, false},
    };
    const fs::path current = root / "work" / "current.vnp2";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(current);
        openCurrent(row.modified, true);
        System::applicationRestartRequested = row.restartRequested;
        fakes.asked.clear();
        // An answer is queued only where a question is expected. The check on the recorded
        // questions then covers both sides: one question with an answer, none without.
        if (row.answer) {
            fakes.saveAnswers = {*row.answer};
        }
        EXPECT_EQ(edit.confirmSave(), row.result);
        EXPECT_EQ(fakes.asked, row.answer ? std::vector<std::wstring>{L"save?:" + kSaveText}
                                          : std::vector<std::wstring>{});
        EXPECT_EQ(fs::exists(current), row.saved);
        // No lets the action continue but does not clear the flag; only a save that was made does.
        EXPECT_EQ(undo.isModified(), row.modified && !row.saved);
    }
}

// The parser skips the program name, treats what begins with a dash as an option, and takes an
// argument as a project only when its extension is exactly .vnp2. The comparison is by case:
// b.VNP2 and -Restart are both ignored. With several projects the last wins, though each one is
// logged.
TEST_F(LifecycleTest, CommandLineTakesTheLastProjectAndTheRestartOption)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<std::string> project;
        bool restart;
        std::vector<std::string> logs;
    };
    const std::vector<Row> rows = {
        {"program name only", {"/opt/quelmo2/quelmo2.vnp2"}, std::nullopt, false, {}},
        {"a project", {"q", "p/one.vnp2"}, "p/one.vnp2", false, {"project : p/one.vnp2"}},
        {"the later project wins", {"q", "one.vnp2", "two.vnp2"}, "two.vnp2", false,
         {"project : one.vnp2", "project : two.vnp2"}},
        {"other files and options are ignored", {"q", "a.txt", "-x", "-Restart", "b.VNP2", "c.vnp", "d.vnp2x", "e"},
         std::nullopt, false, {}},
        {"restart", {"q", "-restart", "x.vnp2"}, "x.vnp2", true, {"option : restart", "project : x.vnp2"}},
        {"an option that names a project is still an option", {"q", "-a.vnp2"}, std::nullopt, false, {}},
        {"a dot in a folder is not an extension", {"q", "dir.vnp2/file"}, std::nullopt, false, {}},
        {"kept unexpanded", {"q", "%AppData%/x.vnp2"}, "%AppData%/x.vnp2", false, {"project : %AppData%/x.vnp2"}},
        {"a Japanese name", {"q", "作品/動画.vnp2"}, "作品/動画.vnp2", false, {"project : 作品/動画.vnp2"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Edit::EditService::setCommandLine(row.arguments);
        LogCapture log;
        const auto options = edit.parseCommandLine();
        // Built as a whole map and compared at once, so an option that should be absent fails the
        // row as surely as a wrong value. The restart option carries an empty text.
        Edit::CommandLineOptions expected;
        if (row.project) {
            expected[Edit::CommandLineOption::Project] = System::utf8ToWide(*row.project);
        }
        if (row.restart) {
            expected[Edit::CommandLineOption::Restart] = L"";
        }
        EXPECT_EQ(options, expected);
        std::vector<std::string> lines;
        for (const auto& line : log.snapshot()) {
            EXPECT_EQ(line.type, &System::Log::INFO);
            EXPECT_EQ(line.source, "Edit::EditService::parseCommandLine");
            lines.push_back(line.message);
        }
        // Compares the complete log in argument order; ignored arguments must leave no line.
        EXPECT_EQ(lines, row.logs);
    }
}

}  // namespace

namespace {

// The settings are clamped to 0 to 100 before use: -3 becomes 0 and 150 becomes 100. A backup
// limit of 0 also keeps the backup timer from starting, as the last row shows.
TEST_F(LifecycleTest, StartSetsClampedListLimitsTrimsBothListsAndStartsTheTimer)
{
    struct Row {
        std::int32_t historyMax;
        std::int32_t backupMax;
        std::int32_t historyLimit;
        std::int32_t backupLimit;
        bool timer;
    };
    const std::vector<Row> rows = {
        {-3, 150, 0, 100, true},
        {2, 3, 2, 3, true},
        {100, 0, 100, 0, false},
    };
    const fs::path folder = fixed(L"%Backup%");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.historyMax) + " " + std::to_string(row.backupMax));
        std::vector<std::wstring> recent;
        std::vector<std::wstring> backups;
        // Five entries per list. The recent projects are names without files on disk, and they
        // must still be kept when the limit allows; the backups are real files, since trimming
        // their list also deletes them.
        for (int i = 0; i < 5; ++i) {
            recent.push_back(full("work/p" + std::to_string(i) + ".vnp2"));
            const fs::path backup = folder / ("AutoBackup_2026-01-0" + std::to_string(i + 1) + "_00-00-00-000.vnp2");
            TestSupport::writeText(backup, "[project]\r\n");
            backups.push_back(System::utf8ToWide(backup.string()));
        }
        edit.projectHistory.files = recent;
        edit.backupHistory.files = backups;
        // Stopped first, so an id other than zero after the start comes from this row and not from
        // the one before.
        edit.backupHistory.stopTimer();
        edit.settings.historyFileMax = row.historyMax;
        edit.settings.autoBackupFileMax = row.backupMax;

        edit.applicationBegin();
        EXPECT_EQ(edit.projectHistory.limit, row.historyLimit);
        EXPECT_EQ(edit.backupHistory.limit, row.backupLimit);
        // Trimming keeps the front of the list. min() guards the resize, which would otherwise pad
        // five entries to a hundred with empty strings.
        const auto keep = [](std::vector<std::wstring> list, std::int32_t limit) {
            list.resize(std::min<std::size_t>(list.size(), std::size_t(limit)));
            return list;
        };
        EXPECT_EQ(edit.projectHistory.files, keep(recent, row.historyLimit));
        EXPECT_EQ(edit.backupHistory.files, keep(backups, row.backupLimit));
        for (std::size_t i = 0; i < backups.size(); ++i) {
            // With a limit of 3 the files at positions 0 to 2 stay and 3 and 4 are deleted.
            // Position 0 has the oldest date in its name, so the list's order decides here and not
            // the date.
            EXPECT_EQ(fs::exists(fs::path(backups[i])), std::int32_t(i) < row.backupLimit) << i;
        }
        EXPECT_EQ(edit.backupHistory.timer.getId() != 0, row.timer);
    }
}

// Fills the places that could keep a reference to the old project, namely the copied scene, the
// current scene, the copy buffer and the undo history, and checks that a reset clears or redirects
// each of them. A throwing listener ends the walk over the load listeners, yet the reset itself
// completes.
TEST_F(LifecycleTest, ResetEmptiesTheProjectAndWalksTheResetListUntilAHandlerFails)
{
    openCurrent(true, true);
    edit.project.getOrCreateScene(3);
    edit.project.copiedScene = edit.project.findScene(3);
    {
        // The update section is limited to this block, so it has ended before the test goes on to
        // the reset.
        auto section = edit.beginUpdateSection();
        edit.setCurrentScene(3);
    }
    auto object = addObject(0, 0, 9);
    edit.copyBuffer.pushObject(*object);
    std::vector<std::string> calls;
    std::vector<int> sceneNotices;
    eventService().projectLoadListeners.subscribe(this, [&calls] { calls.push_back("first"); });
    eventService().projectLoadListeners.subscribe(this, [&calls] {
        calls.push_back("second");
        throw std::runtime_error("handler failed");
    });
    eventService().projectLoadListeners.subscribe(this, [&calls] { calls.push_back("third"); });
    eventService().currentSceneListeners.subscribe(this, [&sceneNotices](int id) { sceneNotices.push_back(id); });
    LogCapture log;

    edit.resetProject();
    eventService().projectLoadListeners.unsubscribe(this);
    eventService().currentSceneListeners.unsubscribe(this);

    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    // One notice, for scene 0, although scene 3 was current before: listeners hear the final scene
    // and no step in between.
    EXPECT_EQ(sceneNotices, std::vector<int>{0});
    EXPECT_FALSE(undo.isModified());
    EXPECT_TRUE(edit.copyBuffer.empty());
    EXPECT_TRUE(edit.project.path.empty());
    EXPECT_EQ(edit.project.copiedScene, nullptr);
    ASSERT_EQ(edit.project.scenes.size(), 1u);
    EXPECT_EQ(edit.getCurrentScene(), edit.project.findScene(0));
    EXPECT_EQ(edit.getCurrentScene()->name, L"Root");
    // The undo service points into the current scene. After the old scenes are gone it has to
    // point into the new one, or the next edit would record into a scene that no longer belongs to
    // the project.
    EXPECT_EQ(undo.getHistory(), &edit.getCurrentScene()->undoHistory);
    // The test still holds this object after its scene is gone; a layer of -1 marks it as lying on
    // none.
    EXPECT_EQ(object->layer, -1);
    EXPECT_EQ(countLines(log, System::Log::INFO, "Edit::EditService::updateScene", "set current scnene [Root](0)"), 1);
}

// The values passed in are only what the dialog starts with, and the project is built from the
// answer. Cancel or an unusable answer must leave the open project as it was, unsaved changes
// included; unusable ones add a status message.
TEST_F(LifecycleTest, CreateProjectTakesTheDialogsValuesAndRefusesUnusableOnes)
{
    struct Row {
        const char* name;
        std::optional<Edit::SceneDialogValues> answer;
        bool result;
        std::vector<std::wstring> status;
    };
    // Only the three values that the rows make invalid are parameters. The rest are fixed and
    // differ from the starting values, so a field that was not taken over from the answer shows up
    // in the checks.
    const auto values = [](std::int32_t width, std::int32_t scale, std::int32_t audioRate) {
        Edit::SceneDialogValues v;
        v.width = width;
        v.height = 360;
        v.videoRate = 24;
        v.videoScale = scale;
        v.audioRate = audioRate;
        v.background = {0.5f, 0.25f, 0.0f, 1.0f};
        v.outputWidth = 320;
        v.outputHeight = 180;
        v.outputAudio = false;
        return v;
    };
    const std::wstring invalid = L"invalid scene settings.";
    const std::vector<Row> rows = {
        {"Cancel", std::nullopt, false, {}},
        {"OK", values(640, 1, 44100), true, {}},
        {"no width", values(0, 1, 44100), false, {invalid}},
        {"no time scale", values(640, 0, 44100), false, {invalid}},
        {"negative audio rate", values(640, 1, -1), false, {invalid}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openCurrent(true, true);
        edit.backupHistory.stopTimer();
        fakes.asked.clear();
        fakes.statusMessages.clear();
        fakes.shownScenes.clear();
        fakes.sceneAnswers = {row.answer};
        LogCapture log;

        EXPECT_EQ(edit.createProject(1280, 720, 30, 1, 48000, {0.0f, 0.0f, 1.0f, 1.0f}), row.result);
        EXPECT_EQ(fakes.asked, std::vector<std::wstring>{L"scene dialog:プロジェクトを新規作成"});
        EXPECT_EQ(fakes.statusMessages, row.status);
        ASSERT_EQ(fakes.shownScenes.size(), 1u);
        const auto& shown = fakes.shownScenes[0];
        // The dialog opens without a name and with the output size at 0x0 and audio on; the caller
        // passes none of these.
        EXPECT_FALSE(shown.name.has_value());
        EXPECT_EQ(std::tie(shown.width, shown.height, shown.videoRate, shown.videoScale, shown.audioRate),
                  std::make_tuple(1280, 720, 30, 1, 48000));
        EXPECT_EQ(shown.background, (std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
        EXPECT_EQ(std::tie(shown.outputWidth, shown.outputHeight, shown.outputAudio), std::make_tuple(0, 0, true));

        // Taken after the call, because a successful creation replaces the scenes and a reference
        // from before would dangle.
        const Edit::Scene& root0 = *edit.project.findScene(0);
        EXPECT_EQ(edit.getCurrentScene().get(), &root0);
        // The timer was stopped before the call, so a running one shows that creation started it.
        // A refused creation must not.
        EXPECT_EQ(edit.backupHistory.timer.getId() != 0, row.result);
        EXPECT_EQ(countLines(log, System::Log::INFO, "Edit::EditService::createProject", "create project file"),
                  row.result ? 1 : 0);
        if (!row.result) {
            EXPECT_EQ(root0.name, L"current");
            EXPECT_EQ(edit.project.path, full("work/current.vnp2"));
            EXPECT_TRUE(undo.isModified());
            continue;
        }
        EXPECT_EQ(root0.name, L"Root");
        EXPECT_TRUE(edit.project.path.empty());
        EXPECT_FALSE(undo.isModified());
        // The scene has 640x360 at 24/1 and 44100 from the answer, not the 1280x720 at 30/1 and
        // 48000 that were passed in.
        EXPECT_EQ(std::tie(root0.width, root0.height, root0.videoRate, root0.videoScale, root0.audioRate),
                  std::make_tuple(640, 360, 24, 1, 44100));
        EXPECT_EQ(root0.background, (std::array<float, 4>{0.5f, 0.25f, 0.0f, 1.0f}));
        EXPECT_EQ(std::tie(root0.outputWidth, root0.outputHeight, root0.outputAudio), std::make_tuple(320, 180, false));
    }
}

// Calls the path update directly, with no project file. After OK, three of the eight paths change:
// the two missing files below old/ and the one that contains the old folder twice, of which just
// the leading part is replaced. Untouched are the existing file, a folder that differs in case,
// one elsewhere, the empty path and "oldest", which begins with the same letters but is another
// folder.
TEST_F(LifecycleTest, MovedProjectReplacesOnlyTheLeadingOldFolderOfMissingFiles)
{
    const std::string r = root.string();
    fs::create_directories(root / "old");
    TestSupport::writeText(root / "old" / "here.png", "png");
    // Before and after an OK.
    const std::vector<std::pair<std::string, std::string>> items = {
        {r + "/old/gone.png", r + "/new/gone.png"},
        {r + "/old/sub/gone.png", r + "/new/sub/gone.png"},
        {r + "/old/here.png", r + "/old/here.png"},
        {r + "/OLD/gone.png", r + "/OLD/gone.png"},
        {r + "/elsewhere/old/gone.png", r + "/elsewhere/old/gone.png"},
        {r + "/old/copy" + r + "/old/x.png", r + "/new/copy" + r + "/old/x.png"},
        {"", ""},
        {r + "/oldest/gone.png", r + "/oldest/gone.png"},
    };
    // The last two modes queue no answer, because no question may come: an old path without a
    // folder gives no prefix to replace, and with equal folders there is nothing to move.
    struct Mode {
        const char* name;
        std::string oldPath;
        std::string newPath;
        std::deque<bool> confirms;
        bool moved;
    };
    const std::vector<Mode> modes = {
        {"OK", r + "/old/p.vnp2", r + "/new/p.vnp2", {true}, true},
        {"Cancel", r + "/old/p.vnp2", r + "/new/p.vnp2", {false}, false},
        {"old path without folder", "p.vnp2", r + "/new/p.vnp2", {}, false},
        {"same folder", r + "/new/q.vnp2", r + "/new/p.vnp2", {}, false},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        edit.resetProject();
        // Two items an effect, over two scenes and two layers.
        std::vector<FileItemEffect*> effects;
        // Spreads the eight paths over four effects: items 0 and 1 go to scene 0 layer 0, 2 and 3
        // to scene 0 layer 2, 4 and 5 to scene 3 layer 0, 6 and 7 to scene 3 layer 2. The update
        // must therefore visit more than the current scene and pass over the gap between the
        // layers.
        for (std::size_t i = 0; i < items.size(); i += 2) {
            auto& layers = edit.project.getOrCreateScene(i < items.size() / 2 ? 0 : 3)->layers;
            const std::int32_t layer = (i / 2) % 2 == 0 ? 0 : 2;
            const std::size_t position = layers.addObject(layer, std::int32_t(i) * 10, std::int32_t(i) * 10 + 5);
            auto effect = std::make_shared<FileItemEffect>();
            effect->first.path = System::utf8ToWide(items[i].first);
            effect->second.path = System::utf8ToWide(items[i + 1].first);
            layers.entries[std::size_t(layer)]->objects[position]->effects.list.push_back(effect);
            layers.updateLayerObjectList();
            // A plain pointer for the checks; the project's object shares ownership of the effect
            // and keeps it alive until the next mode resets the project.
            effects.push_back(effect.get());
        }
        fakes.asked.clear();
        fakes.confirms = mode.confirms;
        LogCapture log;

        // The new path comes first and the old one second; swapped, the call would look for files
        // below the folder the project moved to.
        edit.project.updateEffectItemFilePath(System::utf8ToWide(mode.newPath), System::utf8ToWide(mode.oldPath));
        // One question covers the missing files together, however many there are.
        EXPECT_EQ(fakes.asked.size(), mode.confirms.size());
        long changed = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& [before, after] = items[i];
            // Undoes the pairing above: path i belongs to effect i / 2, in its first item when i
            // is even and in its second when odd.
            const auto& item = i % 2 == 0 ? effects[i / 2]->first : effects[i / 2]->second;
            const std::string expected = mode.moved ? after : before;
            EXPECT_EQ(System::wideToUtf8(item.path), expected) << i;
            if (expected != before) {
                ++changed;
                EXPECT_EQ(countLines(log, System::Log::INFO, "Edit::Project::updateEffectItemFilePath",
                                     "update file path [" + before + "] -> [" + after + "]"),
                          1);
            }
        }
        // The number of log lines equals the number of changed paths, three after OK and none in
        // the other modes, so an unchanged path that was logged as updated would be noticed.
        EXPECT_EQ(long(log.snapshot().size()), changed);
    }
}

}  // namespace
