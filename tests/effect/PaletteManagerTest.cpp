/*
 * Drives a palette manager over a throwaway install folder and checks what reaches the palette
 * files, the preset colour list, the settings store and the error boxes. The fixture holds the
 * store, the edit services and the manager separately, so that a test can end and restart them in
 * a chosen order. A test usually writes its palette files first and then calls start, which loads
 * them; the lookup helpers need that manager. Changes go through the manager's methods, and the
 * files are then read back as bytes. The last test builds the whole effect service instead, to see
 * where the palettes come in its start.
 */
#include "effect/PaletteManager.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "InstallFolder.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/LogCapture.h"
#include "core/RGB8.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "project/EditLock.h"
#include "project/EditService.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"

namespace {

namespace fs = std::filesystem;
using Effect::PaletteManager;

std::string hexOf(const Media::ColorF& color)
{
    // The text holds the three colour channels only, so comparisons made with it say nothing about
    // alpha.
    return Media::convertColorToRGB8(color).toString();
}

// A palette manager over a fresh "%Default%", the settings store it keeps the preset
// colours' menu settings in, and recording error boxes.
class PaletteManagerTest : public testing::Test {
protected:
    using SettingsHolder = System::Singleton<Setting::SettingService>;

    void SetUp() override
    {
        install = TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
        defaults = install / "data" / "Default";
        fs::create_directories(defaults);
        // The recorders stand in for the boxes, so a test can check both the wording and that no
        // box appeared at all.
        effectHooks->showError = [this](const std::wstring& text) { errors.push_back(System::wideToUtf8(text)); };
        effectHooks->showExceptionBox = [this](const std::wstring& text) {
            exceptionBoxes.push_back(System::wideToUtf8(text));
        };
        settings = std::make_unique<SettingsHolder>();
    }

    void TearDown() override
    {
        // The manager goes first because its preset colours write their settings into the store as
        // they end. The path variables are reset last, when nothing that uses the install folder
        // is left.
        manager.reset();
        edit.reset();
        undo.reset();
        events.reset();
        settings.reset();
        System::FileName::resetVariableList();
    }

    PaletteManager& start()
    {
        // Files must be in place before this call, as loading follows at once. The returned
        // reference ends with the manager, so one taken before restart must not be used after it.
        manager = std::make_unique<PaletteManager>();
        manager->loadPalettes();
        return *manager;
    }

    // An exit and a new start: the preset colours write their settings into the store,
    // the store is written and read again.
    PaletteManager& restart()
    {
        manager.reset();
        // The old store is ended before the new one is made. A plain assignment would build the
        // new one first, and it would read the file before the old one had written it.
        settings.reset();
        settings = std::make_unique<SettingsHolder>();
        return start();
    }

    // The services an edit transaction needs.
    void startEdit()
    {
        // Only the transaction test calls this. The other tests change palettes without an edit
        // service, which the manager has to cope with. TearDown ends the three in the reverse
        // order.
        events.emplace();
        undo.emplace();
        edit.emplace();
    }

    void writePalette(const std::string& name, const std::string& text) const
    {
        // The name is taken as UTF-8 bytes and may contain full stops; the extension is added
        // here. Binary mode keeps the line ends as the test wrote them.
        std::ofstream(defaults / (name + ".palette"), std::ios::binary) << text;
    }

    std::string paletteText(const std::string& name) const
    {
        // A file that cannot be opened gives an empty string, so a comparison with expected text
        // fails instead of throwing.
        std::ifstream in(defaults / (name + ".palette"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    Effect::Palette& palette(const std::wstring& name)
    {
        // Fetched anew for each use, because creating or renaming a palette loads all of them
        // again and a kept reference would go stale. An unknown name throws, which ends the test
        // with that name in the message instead of a null access.
        Effect::PaletteDefine* define = manager->findPalette(name);
        if (define == nullptr) {
            throw std::runtime_error("no palette " + System::wideToUtf8(name));
        }
        return *define->palette;
    }

    std::vector<std::string> presetNames()
    {
        // Keeps the order of the manager's list, so comparisons with this result check the sorting
        // too.
        std::vector<std::string> names;
        for (const auto* define : manager->getPresetColorList()) {
            names.push_back(System::wideToUtf8(define->getName()));
        }
        return names;
    }

    // Files given an old modification time, so that a rewrite shows.
    void ageFiles() const
    {
        for (const auto& entry : fs::directory_iterator(defaults)) {
            fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
        }
    }

    std::vector<std::string> rewrittenFiles() const
    {
        std::vector<std::string> names;
        // Half an hour lies well between the hour-old stamp from ageFiles and a fresh write, so
        // coarse file times cannot blur the two.
        const auto recent = fs::file_time_type::clock::now() - std::chrono::minutes(30);
        for (const auto& entry : fs::directory_iterator(defaults)) {
            if (fs::last_write_time(entry.path()) > recent) {
                names.push_back(entry.path().filename().string());
            }
        }
        // Directory iteration has no fixed order; sorting lets a test compare with a plain list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members end in reverse order of declaration. The hooks stand after the two vectors that
    // their lambdas fill, and the manager stands last so that it goes before the store and the
    // services.
    fs::path install, defaults;
    LogCapture log;
    std::vector<std::string> errors;
    std::vector<std::string> exceptionBoxes;
    System::ScopedHooks<Effect::EffectHooks> effectHooks{Effect::effectHooks()};
    std::unique_ptr<SettingsHolder> settings;
    std::optional<System::Singleton<Event::EventService>> events;
    std::optional<System::Singleton<Undo::UndoService>> undo;
    std::optional<System::Singleton<Edit::EditService>> edit;
    std::unique_ptr<PaletteManager> manager;
};

TEST_F(PaletteManagerTest, FirstStartWritesTheDefaultPaletteAndItsEightPresetColours)
{
    start();
    const std::string text = paletteText("default");
    // The 100 characters are exactly the first nine lines: 16 for white, seven lines of 10, and 14
    // for red.
    EXPECT_EQ(text.substr(0, 100), "0=ffffff|white\r\n1=dfdfdf\r\n2=bfbfbf\r\n3=9f9f9f\r\n4=808080\r\n5=606060\r\n"
                                  "6=404040\r\n7=202020\r\n8=ff0000|red\r\n");
    EXPECT_NE(text.find("\r\n9=df0000\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n56=000000|black\r\n57=000000\r\n"), std::string::npos);
    // A bar stands only before a name, so eight bars mean that one entry in each row of eight is
    // named.
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 8);
    EXPECT_TRUE(log.contains("INFO|Effect::PaletteDefine::savePaletteFile|save palette file : "));
    const std::vector<std::string> names = {"white", "red", "yellow", "green", "aqua", "blue", "magenta", "black"};
    EXPECT_EQ(presetNames(), names);
    EXPECT_TRUE(errors.empty());

    // At exit the store holds each colour's section with its first-met order.
    manager.reset();
    // Ending the store writes its file, which has to happen before the file is loaded below.
    settings.reset();
    System::IniFile store;
    store.loadFile((install / "data" / "quelmo2.ini").wstring());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string section = "Color." + names[i];
        ASSERT_TRUE(store.hasSection(section)) << section;
        // The order counts from 0 as the colours are met, so white holds 0 and black 7.
        EXPECT_EQ(store.getValue(section, "order").toInt(), static_cast<int>(i));
        EXPECT_EQ(store.getValue(section, "hide").toInt(), 0);
        EXPECT_EQ(store.getValue(section, "label").text, "");
    }
}

TEST_F(PaletteManagerTest, AFolderThatCannotBeWrittenKeepsTheDefaultPaletteInMemoryWithoutABox)
{
    fs::remove_all(defaults);
    // A regular file in the folder's place makes writes below it fail even for a user whom
    // read-only permissions would not stop.
    std::ofstream(defaults) << "a file where the folder should be";
    System::FileName::resetVariableList(install.wstring());
    start();
    ASSERT_NE(manager->findPalette(L"default"), nullptr);
    EXPECT_EQ(presetNames().size(), 8u);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(fs::is_regular_file(defaults));
    // A save asked for by the user still says that it failed.
    manager->setPaletteColor(palette(L"default"), 0, {0.0f, 0.0f, 0.0f, 1.0f});
    // The list holds this one message only, so the failed save during start added none.
    EXPECT_EQ(errors, std::vector<std::string>{"パレットの保存に失敗しました"});
}

TEST_F(PaletteManagerTest, PalettesListByFullNameInUtf16OrderWithTheirGroups)
{
    // U+1F600 is a surrogate pair in UTF-16 and so sorts before U+FF21; in UTF-32 it would not.
    for (const char* name : {"b.x", "aa", "g.n", "a.b.c", "B", "g.m", "\xF0\x9F\x98\x80", "\xEF\xBC\xA1"}) {
        writePalette(name, "0=ffffff\r\n");
    }
    start();
    std::vector<std::string> full, display, groups;
    for (const auto& entry : manager->getPaletteList()) {
        full.push_back(System::wideToUtf8(entry.define->palette->name));
        display.push_back(System::wideToUtf8(entry.displayName));
        groups.push_back(System::wideToUtf8(entry.group));
    }
    // Sorting uses the full name, not the displayed one: "b.x" stands between "aa" and "g.m"
    // although it shows as "x". Upper case comes before lower case, and "a.b.c" before "aa"
    // because the full stop is smaller than a letter.
    EXPECT_EQ(full, (std::vector<std::string>{"B", "a.b.c", "aa", "b.x", "g.m", "g.n", "\xF0\x9F\x98\x80",
                                              "\xEF\xBC\xA1"}));
    EXPECT_EQ(display, (std::vector<std::string>{"B", "a.b.c", "aa", "x", "m", "n", "\xF0\x9F\x98\x80",
                                                 "\xEF\xBC\xA1"}));
    // "a.b.c" has two full stops and therefore no group.
    EXPECT_EQ(groups, (std::vector<std::string>{"", "", "", "b", "g", "g", "", ""}));
    // Each group appears once although "g" has two palettes, and the empty group is left out.
    EXPECT_EQ(manager->getPaletteGroupList(), (std::vector<std::wstring>{L"b", L"g"}));
    EXPECT_FALSE(fs::exists(defaults / "default.palette")) << "made only when there is no palette";
}

TEST_F(PaletteManagerTest, NamingAcrossThreePalettesRewritesOnlyTheFilesThatChange)
{
    writePalette("a", "1=112233|sky\r\n2=222222|grass\r\n");
    writePalette("b", "4=445566\r\n5=556677\r\n");
    writePalette("c", "0=778899|sea\r\n");
    start();
    // Aged after start, so that only the writes of the first step count as new.
    ageFiles();

    struct Step {
        const char* what;
        std::wstring palette;
        std::size_t index;
        std::optional<std::wstring> name;
        std::vector<std::string> rewritten;
        std::map<std::string, std::string> presets;  // name -> colour
    };
    // The steps build on each other. The first moves "sky" from palette a to b, so both files
    // change; the second moves it within b from entry 4 to 5, so b alone changes. "foam" names an
    // entry that c's file never listed, hence its colour 000000. The last step takes "sky" away
    // without giving it to another entry.
    const Step steps[] = {
        {"a name that palette a uses", L"b", 4, L"sky", {"a.palette", "b.palette"},
         {{"sky", "445566"}, {"grass", "222222"}, {"sea", "778899"}}},
        {"the same name in the same palette", L"b", 5, L"sky", {"b.palette"},
         {{"sky", "556677"}, {"grass", "222222"}, {"sea", "778899"}}},
        {"a new name", L"c", 1, L"foam", {"c.palette"},
         {{"sky", "556677"}, {"grass", "222222"}, {"sea", "778899"}, {"foam", "000000"}}},
        {"no name", L"b", 5, std::nullopt, {"b.palette"}, {{"grass", "222222"}, {"sea", "778899"}, {"foam", "000000"}}},
    };
    for (const Step& step : steps) {
        manager->setPaletteColorName(palette(step.palette), step.index, step.name);
        EXPECT_EQ(rewrittenFiles(), step.rewritten) << step.what;
        // Ages the files just written, so the next step sees only its own writes.
        ageFiles();
        std::map<std::string, std::string> presets;
        for (const auto* define : manager->getPresetColorList()) {
            presets[System::wideToUtf8(define->getName())] = hexOf(define->namedColor.color);
        }
        EXPECT_EQ(presets, step.presets) << step.what;
        // Each name stands at most once, in memory and on disk.
        std::string files;
        for (const char* name : {"a", "b", "c"}) {
            files += paletteText(name);
        }
        // Splitting gives one part more than there are bars, so the count less one is the number
        // of names on disk. With three presets the three files together must hold three bars.
        EXPECT_EQ(System::split(files, '|').size() - 1, presets.size()) << step.what;
        for (const auto& entry : presets) {
            // The bar in front and the line end behind make this a match of the whole name, not of
            // a part of a longer one.
            EXPECT_NE(files.find("|" + entry.first + "\r\n"), std::string::npos) << step.what;
        }
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(PaletteManagerTest, HandEditedPalettesSharingANameLetTheFirstVisitedWin)
{
    // Written first but visited second: the palettes are taken in name order, and "a.z" comes
    // before "b".
    writePalette("b", "0=0000ff|dup\r\n");
    writePalette("a.z", "1=ff0000|dup\r\n");
    start();
    ASSERT_NE(manager->findPresetColor(L"dup"), nullptr);
    EXPECT_EQ(hexOf(manager->findPresetColor(L"dup")->namedColor.color), "ff0000");
    // Both entries are logged as registered, yet the list keeps one, with the colour of the first.
    // The log count is therefore no measure of the list's length.
    EXPECT_EQ(log.count("INFO|Effect::PaletteManager::reloadPresetColor|register preset color [dup]"), 2);
    EXPECT_EQ(manager->getPresetColorList().size(), 1u);
}

TEST_F(PaletteManagerTest, EachChangeSavesThenRunsOneTransactionWithoutAnUndoStep)
{
    startEdit();
    writePalette("a", "0=102030|first\r\n");
    writePalette("b", "1=405060|second\r\n");
    start();
    auto& scene = *System::Singleton<Edit::EditService>::getInstance()->getCurrentScene();
    // Taken after loading, so the comparison below covers the four changes only.
    const std::size_t undoSteps = scene.undoHistory.steps.size();

    std::vector<std::string> calls;
    // Tags a call with whether this thread holds the edit lock at that moment, which lets the
    // expected lists check the locking as well as the order.
    const auto lockState = [] { return Edit::EditLock::threadSectionCount() == 0 ? "" : "(locked)"; };
    System::ScopedHooks<Edit::ProjectHooks> projectHooks(Edit::projectHooks());
    projectHooks->stopPlayer = [&](std::int32_t) { calls.push_back(std::string("stop") + lockState()); };
    projectHooks->refreshTimeSetting = [&](const std::shared_ptr<Edit::Object>& object) {
        calls.push_back(std::string(object ? "time:object" : "time:any") + lockState());
    };
    auto& eventService = *System::Singleton<Event::EventService>::getInstance();
    // The address of the call list serves as the key under which the listener is removed at the
    // end. That must happen before the list goes out of scope, as the event service lives on until
    // TearDown.
    eventService.objectChangedListeners.subscribe(&calls, [&](const std::shared_ptr<Edit::Object>& object) {
        calls.push_back(std::string(object ? "object:object" : "object:any") + lockState());
    });
    // The handler is global. The replacement passes every line on to the saved one, so nobody who
    // listened before misses a line.
    const System::Log::Handler saved = System::Log::handler;
    System::Log::handler = [&](const System::Log::Type* type, const char* source, const char* message) {
        if (std::string(source) == "Effect::PaletteDefine::savePaletteFile") {
            calls.push_back(std::string("save") + lockState());
        } else if (std::string(source) == "Effect::PaletteManager::reloadPresetColor") {
            calls.push_back(std::string("preset") + lockState());
        }
        saved(type, source, message);
    };

    struct Change {
        const char* what;
        // The palettes are looked up when the change runs, not when the table is built; "g.copy"
        // exists only after the "create" row has run.
        std::function<void()> run;
        // A save and the stop of the player come before the lock is taken, the preset colours are
        // rebuilt under it, and the two notices follow after its release. "any" stands for a null
        // object, meaning that no single object changed. The rename row has no save, as the file
        // is only moved.
        std::vector<std::string> calls;
    };
    // One preset line per named colour: "first" and "second", then "second" alone.
    const Change changes[] = {
        {"colour", [&] { manager->setPaletteColor(palette(L"a"), 0, {0.5f, 0.0f, 0.0f, 1.0f}); },
         {"save", "stop", "preset(locked)", "preset(locked)", "time:any", "object:any"}},
        // b gives up the name and is saved before a.
        {"name", [&] { manager->setPaletteColorName(palette(L"a"), 0, L"second"); },
         {"save", "save", "stop", "preset(locked)", "time:any", "object:any"}},
        // A new palette is saved, then every palette is loaded again inside the transaction.
        {"create", [&] { manager->createPalette(L"g.copy", palette(L"a")); },
         {"save", "stop", "preset(locked)", "time:any", "object:any"}},
        {"rename", [&] { manager->renamePalette(palette(L"g.copy"), L"g.moved"); },
         {"stop", "preset(locked)", "time:any", "object:any"}},
    };
    for (const Change& change : changes) {
        calls.clear();
        change.run();
        EXPECT_EQ(calls, change.calls) << change.what;
        // The number of undo steps must stay the same although each change runs a transaction.
        EXPECT_EQ(scene.undoHistory.steps.size(), undoSteps) << change.what;
    }
    // The replacement handler refers to local variables, so the saved one has to be back before
    // they end.
    System::Log::handler = saved;
    eventService.removeListeners(&calls);

    EXPECT_EQ(paletteText("a").substr(0, 18), "0=800000|second\r\n1");
    // The source file listed entry 1 only; the save writes the unlisted entry 0 as well, as black.
    EXPECT_EQ(paletteText("b").substr(0, 10), "0=000000\r\n");
    EXPECT_EQ(paletteText("g.moved").substr(0, 12), "0=800000\r\n1=") << "copied colours without names";
    EXPECT_FALSE(fs::exists(defaults / "g.copy.palette"));
    std::vector<std::string> full;
    for (const auto& entry : manager->getPaletteList()) {
        full.push_back(System::wideToUtf8(entry.define->palette->name));
    }
    EXPECT_EQ(full, (std::vector<std::string>{"a", "b", "g.moved"}));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(exceptionBoxes.empty());
}

TEST_F(PaletteManagerTest, RenamingOntoAnExistingNameReplacesThatFile)
{
    writePalette("a", "0=aaaaaa|from-a\r\n");
    writePalette("b", "0=bbbbbb|from-b\r\n");
    start();
    // The one-line file made by hand. If the rename saved the palette again, the file would hold
    // all 64 lines and no longer match this text.
    const std::string moved = paletteText("a");
    manager->renamePalette(palette(L"a"), L"b");
    EXPECT_FALSE(fs::exists(defaults / "a.palette"));
    EXPECT_EQ(paletteText("b"), moved);
    EXPECT_EQ(manager->getPaletteList().size(), 1u);
    // "from-b" is gone because the presets follow the palettes now on disk, and b's former content
    // has been replaced.
    EXPECT_EQ(presetNames(), std::vector<std::string>{"from-a"});
    EXPECT_TRUE(exceptionBoxes.empty());
}

TEST_F(PaletteManagerTest, FailuresKeepTheFilesOnDisk)
{
    writePalette("a", "0=aaaaaa|keep\r\n");
    // The link has the name of a palette, but its target does not exist, so it is listed in the
    // folder and cannot be read.
    fs::create_symlink(defaults / "nowhere", defaults / "ghost.palette");
    // A file cannot be renamed onto a folder, which makes the failure below certain. The inner
    // folder shows that the content stays as well.
    fs::create_directories(defaults / "full.palette" / "inside");
    start();
    // The dangling link is ignored without a message; the folder is no palette.
    EXPECT_EQ(manager->getPaletteList().size(), 1u);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(log.contains("ghost"));

    // A rename onto a folder fails with the exception box; the palettes come back from disk.
    palette(L"a").colors[0].color = {0.0f, 0.0f, 1.0f, 1.0f};
    manager->renamePalette(palette(L"a"), L"full");
    ASSERT_EQ(exceptionBoxes.size(), 1u);
    EXPECT_NE(exceptionBoxes[0].find("os::renameReplacing"), std::string::npos) << exceptionBoxes[0];
    EXPECT_NE(exceptionBoxes[0].find("Effect::PaletteManager::renamePalette"), std::string::npos);
    EXPECT_TRUE(log.contains("ERROR|Dialog::showException|show exception dialog.\nos::renameReplacing() failed."));
    // The entry was set to blue in memory just before the rename, so aaaaaa can only come from the
    // file.
    EXPECT_EQ(hexOf(palette(L"a").colors[0].color), "aaaaaa");
    EXPECT_TRUE(fs::is_directory(defaults / "full.palette" / "inside"));

    // Names that are no file name of "%Default%" never reach the file system.
    const std::string before = paletteText("a");
    // Taken as a path, this name would lead to "outside.palette" one level above, which is looked
    // for below.
    manager->createPalette(L"../outside", palette(L"a"));
    EXPECT_EQ(errors, std::vector<std::string>{"パレットの保存に失敗しました"});
    manager->renamePalette(palette(L"a"), L"sub/x");
    // One box from the rename onto the folder and one from "sub/x". A failed rename uses the
    // exception box, while a failed create uses the plain error box.
    EXPECT_EQ(exceptionBoxes.size(), 2u);
    EXPECT_FALSE(fs::exists(install / "data" / "outside.palette"));
    EXPECT_EQ(paletteText("a"), before);
    // A name the file could not hold changes nothing.
    for (const wchar_t* bad : {L"a=b", L"a|b", L"a\nb", L"a\rb"}) {
        // The equals sign and the bar separate the parts of a line and CR or LF ends it, so such
        // names could not be read back. The call throws instead of showing a box.
        EXPECT_THROW(manager->setPaletteColorName(palette(L"a"), 1, std::wstring(bad)), std::invalid_argument);
    }
    EXPECT_EQ(paletteText("a"), before);
    EXPECT_EQ(palette(L"a").colors[1].name, L"");
    // The valid indexes are 0 to 63, so 64 is the first one outside.
    EXPECT_THROW(manager->setPaletteColor(palette(L"a"), 64, {}), std::out_of_range);
}

TEST_F(PaletteManagerTest, ASaveCutShortByTheFileSizeLimitKeepsTheOldBytes)
{
    writePalette("a", "0=aaaaaa|keep\r\n");
    start();
    const std::string before = paletteText("a");
    // The size limit and the ignored signal apply to a whole process, so they are set in a child,
    // where they cannot reach the other tests.
    const int code = TestSupport::runChild([&] {
        // Without this the signal would end the child at the limit; ignored, it lets the write
        // fail with an error that the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // 64 lines take at least 694 bytes, so the write fails partway and not at the start.
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        manager->setPaletteColor(palette(L"a"), 63, {1.0f, 1.0f, 1.0f, 1.0f});
        // The message is recorded in the child's memory, so it is checked there and the result
        // comes back as the exit code.
        return errors == std::vector<std::string>{"パレットの保存に失敗しました"} ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(paletteText("a"), before);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(defaults)) {
        left.push_back(entry.path().filename().string());
    }
    // No half-written or temporary file may stay beside the palette.
    EXPECT_EQ(left, std::vector<std::string>{"a.palette"});
}

TEST_F(PaletteManagerTest, MenuSettingsSurviveReloadAndExitButNotARename)
{
    writePalette("p", "0=ffffff|w\r\n1=000000|k\r\n2=ff0000|r\r\n");
    start();
    EXPECT_EQ(presetNames(), (std::vector<std::string>{"w", "k", "r"}));
    // Orders start at 0, 1 and 2 for w, k and r, so -1 moves r to the front and leaves the others
    // as they are.
    manager->findPresetColor(L"r")->order = -1;
    manager->findPresetColor(L"r")->label = L"L1";
    manager->findPresetColor(L"k")->label = L"L2";
    manager->findPresetColor(L"w")->label = L"L1";
    manager->findPresetColor(L"w")->hide = 1;

    const auto check = [&](const char* when) {
        EXPECT_EQ(presetNames(), (std::vector<std::string>{"r", "w", "k"})) << when;
        // Two colours share "L1", and the list names it once.
        EXPECT_EQ(manager->getPresetColorLabelList(), (std::vector<std::wstring>{L"L1", L"L2"})) << when;
        EXPECT_EQ(manager->findPresetColor(L"w")->hide, 1) << when;
        EXPECT_EQ(manager->findPresetColor(L"k")->hide, 0) << when;
    };
    check("as set");
    // Builds the presets anew from the palettes, which carry no menu settings; those have to be
    // kept across this call.
    manager->reloadPresetColor();
    check("after a reload");
    restart();
    check("after an exit");

    // A renamed colour is a new entry: its settings start from the defaults.
    manager->setPaletteColorName(palette(L"p"), 2, L"rose");
    const auto* rose = manager->findPresetColor(L"rose");
    ASSERT_NE(rose, nullptr);
    EXPECT_EQ(rose->label, L"");
    EXPECT_EQ(rose->hide, 0);
    // 0 to 2 were given out at the first load. The new entry goes behind them and does not take
    // over the -1 that was set for "r".
    EXPECT_GT(rose->order, 2) << "a new entry sorts after the ones met before";
    EXPECT_EQ(manager->findPresetColor(L"r"), nullptr);
}

TEST_F(PaletteManagerTest, TheEffectServiceLoadsTheParameterSetsAfterTheAliasesAndThePalettesLast)
{
    // The folder gets a parameter file but no palette, so the service's start has to make and save
    // the default palette as well.
    std::ofstream(defaults / "curves.params", std::ios::binary) << "a=1\r\nb=2\r\n";
    fs::create_directories(install / "data" / "Alias");
    std::ofstream(install / "data" / "Alias" / "x.object", std::ios::binary) << "";
    {
        // The service has a palette manager of its own; the fixture's stays unset in this test.
        System::Singleton<Effect::EffectService> service;
        auto& effects = *System::Singleton<Effect::EffectService>::getInstance();
        EXPECT_NE(effects.movementParams.findMovementParams(L"b@curves"), nullptr);
        EXPECT_NE(effects.paletteManager.findPalette(L"default"), nullptr);
        EXPECT_TRUE(fs::exists(defaults / "default.palette"));
    }
    std::vector<std::string> sources;
    for (const auto& line : log.lines) {
        for (const char* source : {"Effect::EffectService::reloadAlias",
                                   "Effect::MovementParamsManager::registerMovementParams",
                                   "Effect::PaletteDefine::savePaletteFile",
                                   "Effect::PaletteManager::reloadPresetColor"}) {
            // Lines in a row from one source count as one, which leaves the order of the steps. A
            // step that ran again after another one would appear twice and fail the comparison.
            if (line.source == source && (sources.empty() || sources.back() != source)) {
                sources.push_back(source);
            }
        }
    }
    EXPECT_EQ(sources, (std::vector<std::string>{"Effect::EffectService::reloadAlias",
                                                 "Effect::MovementParamsManager::registerMovementParams",
                                                 "Effect::PaletteDefine::savePaletteFile",
                                                 "Effect::PaletteManager::reloadPresetColor"}));
}

}  // namespace
