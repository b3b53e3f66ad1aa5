/*
 * Runs the input plugin dialog against the real input, cache, edit and undo services, with two
 * made-up readers added to the registered ones. A driver edits, moves or sorts rows while show()
 * runs, and OK turns the row order into priorities and the typed texts into extensions. Recording
 * caches and the stopPlayer hook append to steps, from which the tests read the order of the
 * clean-up. The services must exist before the dialog is opened, and TearDown takes them down in
 * reverse order.
 */
#include "dialog/InputPluginDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DialogFixture.h"
#include "ListViewInput.h"
#include "core/CacheService.h"
#include "core/EventService.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "core/WorkerThread.h"
#include "effect/object/MediaCacheGeneration.h"
#include "platform/ui/Menu.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "plugin/InputService.h"
#include "project/EditLock.h"
#include "project/EditService.h"
#include "project/ProjectHooks.h"
#include "project/undo/UndoService.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/WaveformCache.h"
#include "window/PopupMenu.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

using namespace std::string_literals;

namespace {

// A reader of made-up extensions that opens every path as a two-frame video.
class ExtensionReader : public Plugin::InputPlugin {
public:
    // The default extensions come from the patterns in filter. ext starts out empty, which means
    // that the defaults apply.
    ExtensionReader(const wchar_t* name, const std::wstring& filter) : InputPlugin(name, filter, L"", ReadsVideo) {}

    std::shared_ptr<Plugin::InputFile> createInputFile(const std::wstring&, std::int32_t) override
    {
        auto file = std::make_shared<Plugin::InputFile>();
        file->flags = 1;
        // Movies stay open in the service's cache; single pictures do not.
        file->frameCount = 2;
        return file;
    }
};

// A reader with a settings function that notes the owner it was given.
class SettingReader : public ExtensionReader {
public:
    // The s suffix builds the string with its full length; from a plain literal it would end at
    // the first NUL and lose the patterns. The HasSetting flag is what enables the settings entry
    // in the row menu.
    SettingReader() : ExtensionReader(L"Setting Reader", L"Setting (*.set)\0*.set\0\0"s) { flags |= HasSetting; }
    void showSetting(void* owner) override { owners.push_back(owner); }

    // The pointers are kept for comparison and are not dereferenced.
    std::vector<void*> owners;
};

// One step the OK path took, with what held at that moment.
struct Step {
    std::string name;
    // True when the calling thread held at least one edit lock section at that moment.
    bool inSection;
    std::size_t openFiles;
    std::int32_t generation;
};

// Wraps a real cache so that clearing still does its work and is noted as well. Inside the
// template, Cache names the parameter and hides the namespace of the same name.
template <class Cache>
class RecordingCache : public Cache {
public:
    RecordingCache(const char* name, std::vector<Step>& steps) : name_(name), steps_(steps) {}
    void clear() override
    {
        // The base clears first, so the step describes the moment when this cache is already
        // empty.
        Cache::clear();
        // No input service exists while the fixture is being built up or taken down. A clear at
        // such a time notes 0 open files.
        auto* input = System::Singleton<Plugin::InputService>::getInstance();
        steps_.push_back({name_, Edit::EditLock::threadSectionCount() > 0, input ? input->cachedFileCount() : 0,
                          Effect::MediaCacheGeneration::current()});
    }
    // Tasks waiting on the loader: the idle wait's marker shows here while a build runs.
    std::size_t waiting() const { return this->getLoader()->getQueueCount(); }

private:
    const char* name_;
    // A reference to the fixture's list, which has to outlive the cache.
    std::vector<Step>& steps_;
};

class InputPluginDialogTest : public DialogTest::DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // The three factories are installed before the cache service is created, so whenever it
        // makes its caches it gets the recording ones.
        hooks->makeImageCache = [this] { return std::make_shared<RecordingCache<Cache::ImageCache>>("image", steps); };
        hooks->makeAudioCache = [this] { return std::make_shared<RecordingCache<Cache::AudioCache>>("audio", steps); };
        hooks->makeWaveformCache = [this] {
            auto cache = std::make_shared<RecordingCache<Cache::WaveformCache>>("waveform", steps);
            // A plain pointer for looking into the cache. The shared pointer returned here owns
            // it, so the pointer is of use only while the cache service lives.
            waveform = cache.get();
            return cache;
        };
        caches_ = std::make_unique<System::Singleton<Cache::CacheService>>();
        media->getAudioCache = [this] { return caches_->getInstance()->getAudioCache(); };
        edit_ = std::make_unique<System::Singleton<Edit::EditService>>();
        // The section flag and the counts of a "stop" step are fixed values, not measurements, so
        // tests may rely on its name alone.
        project->stopPlayer = [this](std::int32_t) { steps.push_back({"stop", false, 0, 0}); };
        input_ = std::make_unique<System::Singleton<Plugin::InputService>>();
        first = std::make_shared<ExtensionReader>(L"First Reader", L"First (*.fa;*.fb)\0*.fa;*.fb\0\0"s);
        second = std::make_shared<ExtensionReader>(L"Second Reader", L"Second (*.sa)\0*.sa\0\0"s);
        // The factory hands out the shared reader itself, so a test sees the priority and ext that
        // the dialog writes.
        input().registerPlugin("ExtensionReader", [this] { return first; });
        input().registerPlugin("ExtensionReader", [this] { return second; });
        // Builds the extension maps from the readers registered so far; hasExtension and
        // getInputFile answer from them.
        input().updateExtTypeList();
        Effect::MediaCacheGeneration::reset();
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp. The caches refer to steps, which is declared after
        // caches_ and would be destroyed before it, so the cache service has to go here and not
        // with the members.
        input_.reset();
        edit_.reset();
        caches_.reset();
        Effect::MediaCacheGeneration::reset();
        DialogFixture::TearDown();
    }

    Plugin::InputService& input() { return *input_->getInstance(); }
    // Compares by address and gives the list's size when the reader is absent. The dialog shows
    // one row per reader in list order, so the result is also the reader's row until rows move.
    std::size_t line(const Plugin::InputPlugin& reader)
    {
        const auto& list = input().getPluginList();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].get() == &reader) {
                return i;
            }
        }
        return list.size();
    }

    // Opens the extension cell of a line, types the text and releases Return in the editor.
    static void typeExtensions(QDialog& window, int line, const std::wstring& text, bool release = true)
    {
        TestSupport::clickListCell(window, line, 1);
        QWidget* editor = TestSupport::listEditor(window);
        // A failed check leaves this helper alone; the calling driver carries on and still ends
        // the dialog.
        ASSERT_NE(editor, nullptr);
        Platform::Ui::setControlText(editor, text);
        // With release off the editor stays open, which leaves it to the dialog's button to take
        // over or drop the text.
        if (release) {
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(editor, &up);
        }
    }

    // Types the texts into the two readers' rows, then presses OK (6) or Cancel (2). The
    // first edit ends by releasing Return, the second stays open until the button.
    void drive(const std::wstring& firstText, const std::wstring& secondText, int command)
    {
        // The rows are looked up before the dialog opens and captured by value, because the driver
        // runs after this function has returned.
        const int firstLine = static_cast<int>(line(*first));
        const int secondLine = static_cast<int>(line(*second));
        Platform::Ui::setDialogDriver([=, this](QDialog& window) {
            if (TestSupport::listLineCount(window) != static_cast<int>(input().getPluginList().size())) {
                ADD_FAILURE() << "one row per reader";
                // ADD_FAILURE does not leave the driver. Without this press the dialog would stay
                // open and show() would not return.
                Platform::Ui::pressDialogCommand(window, 2);
                return;
            }
            for (int i = 0; i < TestSupport::listLineCount(window); ++i) {
                shown.push_back(TestSupport::listCellText(window, i, 1));
            }
            // Opening the dialog may already have recorded steps. This mark separates them from
            // what the button causes.
            stepsAtShow = steps.size();
            // An empty text leaves the row untouched, so it cannot be used to type an empty cell.
            if (!firstText.empty()) {
                typeExtensions(window, firstLine, firstText);
                editorOpenAfterReturn = TestSupport::listEditor(window) != nullptr;
                edited = TestSupport::listCellText(window, firstLine, 1);
            }
            if (!secondText.empty()) {
                typeExtensions(window, secondLine, secondText, false);
            }
            Platform::Ui::pressDialogCommand(window, command);
        });
    }

    // The readers' names by priority after OK.
    std::vector<std::wstring> namesByPriority()
    {
        std::vector<std::wstring> names;
        for (const auto& reader : input().getPluginList()) {
            names.push_back(reader->name);
        }
        return names;
    }

    System::ScopedHooks<Cache::MediaCacheHooks> media{Cache::mediaCacheHooks()};
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    // Held by pointer so that SetUp and TearDown decide when each service starts and ends, instead
    // of the order of the members.
    std::unique_ptr<System::Singleton<Cache::CacheService>> caches_;
    std::unique_ptr<System::Singleton<Edit::EditService>> edit_;
    std::unique_ptr<System::Singleton<Plugin::InputService>> input_;
    std::shared_ptr<ExtensionReader> first;
    std::shared_ptr<ExtensionReader> second;
    RecordingCache<Cache::WaveformCache>* waveform = nullptr;
    std::vector<Step> steps;
    std::vector<std::wstring> shown;
    std::wstring edited;
    // Starts as true so that a driver which fails before the edit cannot satisfy the check for a
    // closed editor.
    bool editorOpenAfterReturn = true;
    std::size_t stepsAtShow = 0;
};

TEST_F(InputPluginDialogTest, TypedExtensionsAreReducedAndLowered)
{
    // Only the comma separates entries. Spaces, dots, stars and semicolons are dropped, so
    // ".Avi;*.mkv" runs together as "avimkv". Full-width letters and Ü are dropped too, but their
    // commas stay, giving ",a_b-c,". A text that reduces to nothing, such as "*.", falls back to
    // the reader's defaults.
    const struct {
        const wchar_t* typed;
        const wchar_t* stored;
    } cases[] = {
        {L"MP4, .Avi;*.mkv", L"mp4,avimkv"},
        {L"*.", L"fa,fb"},
        {L"", L"fa,fb"},
        {L"ＭＰ４,a_b-c,Ü", L",a_b-c,"},
        {L"fa,fb", L"fa,fb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dialog::InputPluginDialog::storedExtensions(*first, c.typed), c.stored)
            << testing::PrintToString(std::wstring(c.typed));
    }
    // Reducing alone keeps the case; lowering is a separate part of storedExtensions.
    EXPECT_EQ(Dialog::InputPluginDialog::reduceExtensions(L"*.MP4 ;x"), L"MP4x");
}

// OK: priorities by line, then inside one transaction the waveform, image and
// audio caches, then the open files; the maps follow the new extensions.
TEST_F(InputPluginDialogTest, OkStoresPrioritiesAndExtensionsThenClearsInOrder)
{
    // Leaves one file open in the service, so the later counts can show when it is closed.
    ASSERT_TRUE(input().getInputFile(L"/m/clip.fa", Plugin::InputService::Video));
    ASSERT_EQ(input().cachedFileCount(), 1u);
    // A priority that matches no row, so the check below proves that OK rewrote it.
    first->priority = 40;
    drive(L"MP4, .Avi;*.mkv", L"*.", 6);
    Dialog::InputPluginDialog dialog(L"入力プラグインの設定");
    ASSERT_TRUE(dialog.show());
    // No row was moved, so line() still gives the row the reader had in the dialog.
    EXPECT_EQ(shown.at(line(*first)), L"fa,fb");
    EXPECT_EQ(shown.at(line(*second)), L"sa");
    EXPECT_FALSE(editorOpenAfterReturn) << "releasing Return ends the edit";
    EXPECT_EQ(edited, L"mp4,avimkv");
    EXPECT_EQ(first->ext, L"mp4,avimkv");
    // The typed "*." falls back to the defaults, and a text equal to the defaults is stored as an
    // empty ext.
    EXPECT_EQ(second->ext, L"");
    const auto& list = input().getPluginList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->priority, static_cast<std::int32_t>(i)) << System::wideToUtf8(list[i]->name);
    }
    // The loop below indexes these four steps, so a different count has to end the test here.
    ASSERT_EQ(steps.size(), stepsAtShow + 4);
    const char* order[] = {"stop", "waveform", "image", "audio"};
    for (std::size_t i = 0; i < 4; ++i) {
        const Step& step = steps[stepsAtShow + i];
        EXPECT_EQ(step.name, order[i]);
        // The "stop" step holds fixed values, so the section and the file count are checked from
        // the first cache on.
        if (i > 0) {
            EXPECT_TRUE(step.inSection) << step.name;
            EXPECT_EQ(step.openFiles, 1u) << step.name << ": the files close after the caches";
        }
    }
    EXPECT_EQ(input().cachedFileCount(), 0u);
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
    // The last recorded step is the audio cache. A higher number now means the generation moved on
    // after that clear.
    EXPECT_GT(Effect::MediaCacheGeneration::current(), steps.back().generation) << "advanced after the files closed";
    // The first reader's typed list replaces its defaults, so "fa" no longer resolves. The second
    // reader kept its defaults, so "sa" still does.
    EXPECT_TRUE(input().hasExtension(L"mp4", Plugin::InputService::Video));
    EXPECT_FALSE(input().hasExtension(L"fa", Plugin::InputService::Video));
    EXPECT_TRUE(input().hasExtension(L"sa", Plugin::InputService::Video));
}

TEST_F(InputPluginDialogTest, CancelKeepsEverythingAndClearsNothing)
{
    ASSERT_TRUE(input().getInputFile(L"/m/clip.sa", Plugin::InputService::Video));
    const auto priority = first->priority;
    drive(L"xyz", L"abc", 2);
    Dialog::InputPluginDialog dialog(L"入力プラグインの設定");
    EXPECT_FALSE(dialog.show());
    EXPECT_EQ(first->ext, L"");
    EXPECT_EQ(second->ext, L"");
    EXPECT_EQ(first->priority, priority);
    // Nothing was recorded between the opening and the end of the dialog.
    EXPECT_EQ(steps.size(), stepsAtShow);
    // Looks at the steps from before the mark as well: opening the dialog must not clear the image
    // or audio cache either.
    for (const auto& step : steps) {
        EXPECT_NE(step.name, "image");
        EXPECT_NE(step.name, "audio");
    }
    EXPECT_EQ(input().cachedFileCount(), 1u);
    EXPECT_TRUE(input().hasExtension(L"fa", Plugin::InputService::Video));
}

// "caption" for an enabled entry, "(caption)" for a grey one, "-" for a separator.
std::vector<std::wstring> menuEntries(const Window::PopupMenu& menu)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < Platform::Ui::itemCount(menu.menu); ++i) {
        const std::wstring caption = Platform::Ui::positionText(menu.menu, i);
        out.push_back(Platform::Ui::isSeparatorAt(menu.menu, i)              ? L"-"
                      : Platform::Ui::isPositionEnabled(menu.menu, i) ? caption
                                                                      : L"(" + caption + L")");
    }
    return out;
}

// Right-clicks the row of a line as far as the menu: the hook runs, and the entries as shown.
std::vector<std::wstring> openRowMenu(Dialog::InputPluginDialog::ListView& list, int line)
{
    // A negative line stands for a click below the last row, which the list sees as a null context
    // row.
    list.contextRow = line >= 0 ? list.getItem(line) : nullptr;
    // The hook sets the entries' state for the current row, so it has to run after contextRow is
    // set and before the entries are read.
    list.contextMenuHook();
    return menuEntries(list.contextMenu);
}

// Runs the entry at a menu position (separators count) on the row of a line.
void chooseRowEntry(Dialog::InputPluginDialog::ListView& list, int line, int position)
{
    // Sets the context row the command will act on; without it the command would use the row of
    // the previous menu.
    openRowMenu(list, line);
    // Calls the stored command directly, so the menu's grey state does not stop it and the command
    // has to cope by itself.
    list.contextMenu.commands.at(Platform::Ui::positionCommand(list.contextMenu.menu, position))();
}

// The row menu moves readers to the top and the end, with their typed texts,
// and restores a row's defaults; the order left at OK is the priority order.
TEST_F(InputPluginDialogTest, RowMenuMovesRowsAndRestoresTheDefaults)
{
    const int last = static_cast<int>(input().getPluginList().size()) - 1;
    Dialog::InputPluginDialog dialog(L"入力プラグインの設定");
    std::vector<std::wstring> entries;
    std::vector<std::wstring> names;
    std::vector<std::wstring> texts;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        auto& list = *dialog.getListView();
        entries = openRowMenu(list, 0);
        // The first reader to the end, the second (now above it) to the top with its typed text.
        chooseRowEntry(list, last - 1, 1);
        // The first reader stood at last - 1 and the second at last. Moving the first to the end
        // puts the second at last - 1, the row edited here.
        typeExtensions(window, last - 1, L"typed");
        chooseRowEntry(list, last - 1, 0);
        typeExtensions(window, 1, L"zz");
        // Positions count separators: 0 is top, 1 is end, 2 is a separator and 3 restores the
        // defaults, which must replace the "zz" just typed.
        chooseRowEntry(list, 1, 3);
        // Below the last row nothing happens.
        const auto before = list.getItemViewList();
        chooseRowEntry(list, -1, 0);
        EXPECT_EQ(list.getItemViewList(), before);
        for (int i = 0; i <= last; ++i) {
            names.push_back(TestSupport::listCellText(window, i, 0));
            texts.push_back(TestSupport::listCellText(window, i, 1));
        }
        Platform::Ui::pressDialogCommand(window, 6);
    });
    ASSERT_TRUE(dialog.show());
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"先頭に移動", L"最後に移動", L"-", L"拡張子を標準に戻す", L"-",
                                                  L"(プラグインの設定)"}));
    ASSERT_EQ(names.size(), std::size_t(last) + 1);
    EXPECT_EQ(names.front(), L"Second Reader");
    EXPECT_EQ(texts.front(), L"typed");
    EXPECT_EQ(names.back(), L"First Reader");
    EXPECT_EQ(texts.back(), L"fa,fb");
    EXPECT_NE(texts[1], L"zz") << "restored to the reader's defaults";
    EXPECT_FALSE(texts[1].empty());
    EXPECT_EQ(second->priority, 0);
    EXPECT_EQ(second->ext, L"typed");
    // Priorities are row numbers, so the reader moved to the end gets the highest one, while its
    // untouched text leaves ext empty.
    EXPECT_EQ(first->priority, last);
    EXPECT_EQ(first->ext, L"");
    EXPECT_EQ(input().getPluginList().front(), second);
}

// A header click sorts ascending in natural order, a second one descending; OK makes the
// order shown the priority order and keeps every reader's extensions.
TEST_F(InputPluginDialogTest, HeaderSortBecomesThePriorityOrder)
{
    const struct {
        const char* name;
        int column;
        int clicks;
        std::vector<std::wstring> order;
    } cases[] = {
        {"by extensions",
         1,
         1,
         {L"AVI/AVI2 File Reader", L"Uncompressed Image File Reader", L"First Reader", L"WIC image file reader",
          L"Second Reader", L"Wave File Reader"}},
        {"by name, descending",
         0,
         2,
         {L"WIC image file reader", L"Wave File Reader", L"Uncompressed Image File Reader", L"Second Reader",
          L"First Reader", L"AVI/AVI2 File Reader"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            for (int i = 0; i < c.clicks; ++i) {
                TestSupport::clickListHeader(window, c.column);
            }
            Platform::Ui::pressDialogCommand(window, 6);
        });
        // The second case opens on the order that the first case stored, but sorting by name does
        // not depend on it.
        Dialog::InputPluginDialog dialog(L"入力プラグインの設定");
        ASSERT_TRUE(dialog.show());
        EXPECT_EQ(namesByPriority(), c.order);
        const auto& list = input().getPluginList();
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i]->priority, static_cast<std::int32_t>(i));
            // Sorting moves rows without editing them, so no reader gains extensions of its own.
            EXPECT_EQ(list[i]->ext, L"") << System::wideToUtf8(list[i]->name);
        }
    }
}

// A row dragged onto the first line becomes the first reader; the others move down by one.
TEST_F(InputPluginDialogTest, DraggedRowTakesThePriorityOfItsNewLine)
{
    std::vector<std::wstring> before = namesByPriority();
    const int from = static_cast<int>(line(*second));
    ASSERT_GT(from, 1);
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        TestSupport::dragListLine(window, from, 0);
        Platform::Ui::pressDialogCommand(window, 6);
    });
    Dialog::InputPluginDialog dialog(L"入力プラグインの設定");
    ASSERT_TRUE(dialog.show());
    // Repeats the drag on the list of names: taking C out of A, B, C and putting it in front gives
    // C, A, B.
    before.erase(before.begin() + from);
    before.insert(before.begin(), L"Second Reader");
    EXPECT_EQ(namesByPriority(), before);
    EXPECT_EQ(second->priority, 0);
    EXPECT_EQ(first->priority, static_cast<std::int32_t>(line(*first)));
}

// "プラグインの設定" is grey for a reader without settings and opens a reader's own settings
// over the dialog itself.
TEST_F(InputPluginDialogTest, PluginSettingsOpenOverTheDialog)
{
    auto reader = std::make_shared<SettingReader>();
    input().registerPlugin("SettingReader", [&] { return reader; });
    // Needed after registering, so that the service's maps take in the new reader before the
    // dialog lists it.
    input().updateExtTypeList();
    const int settingLine = static_cast<int>(line(*reader));
    std::vector<std::wstring> withSetting;
    std::vector<std::wstring> without;
    void* dialogWindow = nullptr;
    Dialog::InputPluginDialog dialog(L"入力プラグインの設定");
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        auto& list = *dialog.getListView();
        // The native window id is turned into the same pointer form that showSetting receives, so
        // the two can be compared.
        dialogWindow = reinterpret_cast<void*>(std::uintptr_t(window.winId()));
        without = openRowMenu(list, static_cast<int>(line(*first)));
        withSetting = openRowMenu(list, settingLine);
        // Position 5 is the settings entry, with the two separators at 2 and 4 counted.
        chooseRowEntry(list, settingLine, 5);
        // A grey entry reached anyway does nothing.
        chooseRowEntry(list, static_cast<int>(line(*first)), 5);
        Platform::Ui::pressDialogCommand(window, 2);
    });
    EXPECT_FALSE(dialog.show());
    EXPECT_EQ(without.back(), L"(プラグインの設定)");
    EXPECT_EQ(withSetting.back(), L"プラグインの設定");
    // Exactly one call: the second choice was made on a reader without settings and must not reach
    // showSetting.
    ASSERT_EQ(reader->owners.size(), 1u);
    EXPECT_NE(dialogWindow, nullptr);
    EXPECT_EQ(reader->owners.front(), dialogWindow);
}

// A waveform build running when the dialog opens is told to stop and waited
// for; the flag is down again afterwards, so the next build completes.
TEST_F(InputPluginDialogTest, RunningWaveformBuildStopsBeforeTheDialogAndBuildsResumeAfter)
{
    // Atomic because the build sets both flags on the loader's thread while the test reads them on
    // its own.
    std::atomic<bool> started{false};
    std::atomic<bool> sawMarker{false};
    media->getAudioInfo = [&](const std::wstring& name, std::int32_t& rate, std::int64_t& count) {
        rate = 1;
        count = 3;
        // Other files get their info at once, so the later build of short.wav is not held up.
        if (name != L"/m/long.wav") {
            return true;
        }
        started = true;
        // Holds the build until the dialog's idle wait is queued behind it (bounded).
        for (int i = 0; i < 10000 && waveform->waiting() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // If the wait ran out of tries, the queue is still empty and this stays false, so the test
        // fails instead of hanging.
        sawMarker = waveform->waiting() > 0;
        return true;
    };
    // The first request finds no waveform and returns false, but it starts the build in the
    // background.
    EXPECT_FALSE(waveform->getWaveform(L"/m/long.wav", 0));
    for (int i = 0; i < 10000 && !started; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The dialog must open while the build is inside the hook; otherwise the test would not
    // exercise the stopping at all.
    ASSERT_TRUE(started);
    Platform::Ui::setDialogDriver([](QDialog& window) { Platform::Ui::pressDialogCommand(window, 2); });
    Dialog::InputPluginDialog dialog(L"入力プラグインの設定");
    EXPECT_FALSE(dialog.show());
    EXPECT_TRUE(sawMarker);
    // The hook returned success, so an empty store shows that the build gave up because of the
    // stop flag.
    EXPECT_EQ(waveform->getStore().getCount(), 0u) << "the running build was abandoned";

    // Also a first request, so it queues a build. waitIdle then blocks until that build is done,
    // and the same request finds the result.
    EXPECT_FALSE(waveform->getWaveform(L"/m/short.wav", 0));
    waveform->waitIdle();
    EXPECT_TRUE(waveform->getWaveform(L"/m/short.wav", 0)) << "the flag is down again";
}

}  // namespace
