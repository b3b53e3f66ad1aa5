/*
 * Drives the settings dialogs through their real controls and checks what they show, accept and
 * store. A test first installs a driver with drive(), then calls show() on the dialog; the driver
 * runs inside show(), reads the inputs, types new texts, presses a command and leaves its findings
 * in the shared member driven. The test then compares driven, the services and the user setting
 * store with the expected values. Loops over several cases must clear driven and install the
 * driver again before each show(). A second fixture adds the cache and input services for the
 * cache size dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "core/CacheService.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/Logger.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "dialog/BackupDialog.h"
#include "dialog/CacheSizeDialog.h"
#include "dialog/DislpaySettingDialog.h"
#include "dialog/GeneralSettingDialog.h"
#include "dialog/GridDialog.h"
#include "dialog/LanguageDialog.h"
#include "dialog/LogSettingDialog.h"
#include "dialog/OutputFileSettingDialog.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/YUVformat.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/ModelCache.h"
#include "render/VramCache.h"
#include "render/WaveformCache.h"
#include "window/ToolTips.h"

#include <QAbstractButton>
#include <QDialog>
#include <QWidget>

namespace {

namespace fs = std::filesystem;

// What a driver did: the inputs' texts as shown, whether the dialog refused to
// close and the tooltip it showed then.
struct Driven {
    // Read before anything is typed, so these are the values the dialog opened with. The driver
    // appends, so a second run without a reset would add to the first run's texts.
    std::vector<std::wstring> shown;
    // One number per input: the selected index of a combo box, -1 when it shows no choice, and -2
    // for an input that is not a combo box.
    std::vector<int> choices;
    // Set when the window is still visible after the command was sent.
    bool refused = false;
    // Filled only on a refusal and empty if no tooltip was up, so an accepted dialog leaves it
    // empty.
    std::wstring tip;
    // Cancel was the dialog's own "キャンセル" button.
    bool cancelButton = false;
};

// Each input in creation order: a text to type (a combo box takes it as a choice index), or empty to leave it.
using Inputs = std::vector<std::wstring>;

// Holds the edit service behind a pointer, because some tests must end it and start it again in
// the middle of their body.
class SettingDialogTest : public DialogTest::DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        edit_ = std::make_unique<System::Singleton<Edit::EditService>>();
    }
    void TearDown() override
    {
        // The edit service ends before the base fixture is taken down, the reverse of SetUp().
        edit_.reset();
        DialogFixture::TearDown();
    }

    // Valid only while edit_ holds a service: storedEdit() empties it, so a test must not call
    // this afterwards unless it has made a new one.
    Edit::EditService& edit() { return *edit_->getInstance(); }
    // The values of the "Edit" section as the store keeps them after the edit service ended.
    std::string storedEdit(const char* key)
    {
        // Ending the service comes before the save, so that the section is stored as the service
        // left it. On a second call the pointer is already empty and the reset does nothing, which
        // lets a loop ask for one key after another.
        edit_.reset();
        settings().editSection.save(*Setting::getUserSettingStore());
        return Setting::getUserSettingStore()->getValue("Edit", key).text;
    }

    // Types the inputs, then presses OK (6) or clicks the キャンセル button (2, pressed as a
    // command when the dialog has no such button); a refusal is recorded and cancelled.
    void drive(const Inputs& typed, int command)
    {
        // The texts and the command are captured by value, since the arguments of drive() are gone
        // by the time show() runs the driver. Results go out through this, into driven.
        Platform::Ui::setDialogDriver([this, typed, command](QDialog& window) {
            const auto inputs = Platform::Ui::dialogInputs(window);
            // All inputs are recorded in a pass of their own before the typing starts, so a change
            // to one input cannot alter what is noted for a later one.
            for (QWidget* input : inputs) {
                driven.shown.push_back(Platform::Ui::controlText(input));
                driven.choices.push_back(input->inherits("QComboBox") ? Platform::Ui::currentChoice(input) : -2);
            }
            // Stops at the shorter of the two lists: six texts for seven inputs leave the last
            // input alone, and twenty texts for a small form are no error.
            for (std::size_t i = 0; i < typed.size() && i < inputs.size(); ++i) {
                // An empty text means skip, so this driver cannot clear a field. A test that needs
                // an emptied input has to install its own driver, as the grid test does.
                if (typed[i].empty()) {
                    continue;
                }
                if (inputs[i]->inherits("QComboBox")) {
                    // The text must be a decimal index such as "2"; std::stoi throws on anything
                    // without a leading number.
                    Platform::Ui::setCurrentChoice(inputs[i], std::stoi(typed[i]));
                } else {
                    Platform::Ui::setControlText(inputs[i], typed[i]);
                }
            }
            // The cast gives null both when there is no control 2 and when it is not a button, so
            // one null check covers the two cases below.
            auto* cancel = qobject_cast<QAbstractButton*>(Platform::Ui::findDialogControl(window, 2));
            driven.cancelButton = cancel != nullptr && Platform::Ui::controlText(cancel) == L"キャンセル";
            if (command == 2 && cancel != nullptr) {
                cancel->click();
            } else {
                Platform::Ui::pressDialogCommand(window, command);
            }
            // A window that is still visible has refused the command. The tooltip is read first
            // and the dialog is cancelled after that, so that it closes and show() can return
            // false to the test.
            if (window.isVisible()) {
                driven.refused = true;
                driven.tip = Window::ToolTips::isShown() ? Window::ToolTips::getText() : L"";
                Platform::Ui::pressDialogCommand(window, 2);
            }
        });
    }

    // Written by the driver during show() and read by the test afterwards.
    Driven driven;
    // Members are built before SetUp() runs and destroyed after TearDown(), so the event and undo
    // services outlive the edit service on both sides.
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    std::unique_ptr<System::Singleton<Edit::EditService>> edit_;
};

// The twelve texts go to the twelve inputs in order: the first four are choice indexes, the next
// four are numbers, and the last four are frame moves kept as typed, for example "2.5" and "12f".
TEST_F(SettingDialogTest, GeneralSettingsOkWritesEveryValueIntoTheEditSection)
{
    drive({L"0", L"1", L"1", L"2", L"75", L"10", L"20", L"30", L"2.5", L"12f", L"7", L"90"}, 6);
    Dialog::GeneralSettingDialog dialog(L"共通操作の設定");
    ASSERT_TRUE(dialog.show());
    EXPECT_FALSE(driven.refused);
    // The stored values shown first: twelve inputs between the separators and the note.
    EXPECT_EQ(driven.shown, (std::vector<std::wstring>{L"Shiftキーを押しながらフレーム移動した時", L"決定ボタンが無い時のみ",
                                                       L"Ctrlキーを押しながら", L"しない", L"50", L"1", L"1", L"1",
                                                       L"5f", L"1", L"30", L"60"}));
    EXPECT_EQ(std::wstring(dialog.title), L"共通操作の設定");
    const std::pair<const char*, const char*> stored[] = {
        {"MoveFrameSelectRangeMode", "0"}, {"EnableEnterSubmit", "1"}, {"InputAssistKey", "1"},
        {"AltLeftClickToRightClick", "2"}, {"DragAutoScrollRatio", "75"}, {"MediaMoveDelta", "10"},
        {"MediaZoomDelta", "20"},          {"MediaRotateDelta", "30"},   {"CustomMoveFrameA", "2.5"},
        {"CustomMoveFrameB", "12f"},       {"CustomMoveFrameC", "7"},    {"CustomMoveFrameD", "90"},
    };
    // The first pass ends the edit service, so nothing in or after this loop may use edit().
    for (const auto& [key, text] : stored) {
        EXPECT_EQ(storedEdit(key), text) << key;
    }
}

// An index outside the choices (an edited settings file) shows no choice and survives OK.
TEST_F(SettingDialogTest, GeneralSettingsKeepAStoredIndexOutsideTheChoices)
{
    // Set directly in the settings to a value with no matching choice. Nothing is typed
    // afterwards, so OK has to leave the 5 as it is instead of writing the -1 of the empty
    // selection.
    edit().settings.altLeftClickToRightClick = 5;
    drive({}, 6);
    Dialog::GeneralSettingDialog dialog(L"共通操作の設定");
    ASSERT_TRUE(dialog.show());
    ASSERT_GE(driven.choices.size(), 4u);
    EXPECT_EQ(driven.choices[3], -1);
    EXPECT_EQ(edit().settings.altLeftClickToRightClick, 5);
}

// Each case types one bad value and leaves the inputs before it untouched. 1001 is one above the
// largest move amount and 4 is one below the smallest scroll ratio. "1.5f" is refused without a
// range in the message, although "2.5" and "12f" are both accepted by the same kind of input.
TEST_F(SettingDialogTest, OutOfRangeValuesKeepTheDialogOpenWithTheRange)
{
    const struct {
        const char* name;
        Inputs typed;
        std::wstring tip;
    } cases[] = {
        {"move amount", {L"", L"", L"", L"", L"", L"1001"}, L"値が不正です (1 - 1000)"},
        {"auto scroll", {L"", L"", L"", L"", L"4"}, L"値が不正です (5 - 500)"},
        {"frame move", {L"", L"", L"", L"", L"", L"", L"", L"", L"1.5f"}, L"値が不正です"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets are needed per case: the driver appends to driven, and a tooltip left from
        // the case before could be taken for this one's.
        driven = {};
        Window::ToolTips::reset();
        drive(c.typed, 6);
        Dialog::GeneralSettingDialog dialog(L"共通操作の設定");
        EXPECT_FALSE(dialog.show());
        EXPECT_TRUE(driven.refused);
        EXPECT_EQ(driven.tip, c.tip);
        // The setting still has its starting value, so a refused 1001 never reached it.
        EXPECT_EQ(edit().settings.mediaMoveDelta, 1);
    }
}

// The first three inputs are choices, so "4" picks the level shown as NONE, while 500 and 9 are
// typed as numbers.
TEST_F(SettingDialogTest, LogSettingsOkWritesTheLoggerSection)
{
    System::Singleton<System::Logger> logger;
    drive({L"0", L"1", L"4", L"500", L"9"}, 6);
    Dialog::LogSettingDialog dialog(L"ログの設定");
    ASSERT_TRUE(dialog.show());
    EXPECT_EQ(driven.shown, (std::vector<std::wstring>{L"INFO", L"ERROR", L"NONE", L"200", L"5"}));
    auto& store = *Setting::getUserSettingStore();
    // The logger's section is saved here so that the values can be read back as text from the
    // store.
    logger.getInstance()->section.save(store);
    const std::pair<const char*, const char*> stored[] = {
        {"ViewLogLevel", "0"}, {"FileLogLevel", "1"}, {"DebuggerLogLevel", "4"}, {"MaxViewLine", "500"},
        {"MaxFileNum", "9"},
    };
    for (const auto& [key, text] : stored) {
        EXPECT_EQ(store.getValue("Logger", key).text, text) << key;
    }
}

// Adds the cache and input services to the settings fixture, with hooks that create real cache
// objects, so the tests can read back the sizes from the caches themselves.
class CacheDialogTest : public SettingDialogTest {
protected:
    void SetUp() override
    {
        SettingDialogTest::SetUp();
        hooks->makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
        hooks->makeAudioCache = [] { return std::make_shared<Cache::AudioCache>(); };
        hooks->makeModelCache = [] { return std::make_shared<Cache::ModelCache>(); };
        hooks->makeWaveformCache = [] { return std::make_shared<Cache::WaveformCache>(); };
        // This cache is built on the image cache, which is why its factory is the only one here
        // with an argument.
        hooks->makeVramCache = [](Cache::ImageCache& image) { return std::make_shared<Cache::VramCache>(image); };
        // Created after the five factories are set, so the service finds them whenever it asks for
        // a cache.
        caches_ = std::make_unique<System::Singleton<Cache::CacheService>>();
        input_ = std::make_unique<System::Singleton<Plugin::InputService>>();
    }
    void TearDown() override
    {
        // Services end in the reverse order of their creation, and before the edit service of the
        // base fixture.
        input_.reset();
        caches_.reset();
        SettingDialogTest::TearDown();
    }
    Cache::CacheService& caches() { return *caches_->getInstance(); }

    std::unique_ptr<System::Singleton<Cache::CacheService>> caches_;
    std::unique_ptr<System::Singleton<Plugin::InputService>> input_;
};

// Six texts are given for seven inputs, so the last one keeps its 500. The order of the inputs is
// image, audio, waveform, model, VRAM and open files, and a VRAM size of 0 is a valid entry.
TEST_F(CacheDialogTest, OkAppliesEverySizeAtOnce)
{
    drive({L"1000", L"20", L"30", L"40", L"0", L"7"}, 6);
    Dialog::CacheSizeDialog dialog(L"キャッシュサイズの設定");
    ASSERT_TRUE(dialog.show());
    EXPECT_FALSE(driven.refused) << System::wideToUtf8(driven.tip);
    EXPECT_EQ(driven.shown, (std::vector<std::wstring>{L"768", L"64", L"64", L"64", L"384", L"20", L"500"}));
    EXPECT_EQ(caches().getImageCache()->getCacheSize(), 1000);
    EXPECT_EQ(caches().getAudioCache()->getCacheSize(), 20);
    EXPECT_EQ(caches().getWaveformCache()->getCacheSize(), 30);
    EXPECT_EQ(caches().getModelCache()->getCacheSize(), 40);
    EXPECT_EQ(caches().getVramCache()->getCacheSize(), 0);
    EXPECT_EQ(input_->getInstance()->getFileHandleMax(), 7);
}

// The image cache accepts up to the larger of the installed memory and 16384 MB.
TEST_F(CacheDialogTest, ImageCacheRangeFollowsTheInstalledMemory)
{
    const struct {
        int memory;
        const wchar_t* typed;
        bool accepted;
    } cases[] = {
        {8192, L"16384", true},
        {8192, L"16385", false},
        {65536, L"65536", true},
        {65536, L"65537", false},
    };
    // With 8192 MB the limit is max(8192, 16384) = 16384, so 16385 is refused; with 65536 MB the
    // memory itself is the limit and 65537 is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        SCOPED_TRACE(System::wideToUtf8(c.typed));
        driven = {};
        Window::ToolTips::reset();
        // The memory size has to be set before the dialog is built and shown, as its range depends
        // on it.
        settings().system.memoryMB = c.memory;
        drive({c.typed}, 6);
        Dialog::CacheSizeDialog dialog(L"キャッシュサイズの設定");
        EXPECT_EQ(dialog.show(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(driven.tip, L"値が不正です (100 - " + std::to_wstring(std::max(c.memory, 16384)) + L")");
        }
    }
}

// A lower image cache size drops the least recently used entries before the next load.
TEST_F(CacheDialogTest, LowerImageSizeEvictsAtOnce)
{
    auto& store = caches().getImageCache()->getStore();
    // Six entries of 40 MB each make 240 MB. Under a limit of 100 MB two of them fit (80 MB) and a
    // third would make 120 MB, so the count below must be 2, and the entry stored last must be one
    // of the two.
    for (int i = 0; i < 6; ++i) {
        store.store({L"/m/" + std::to_wstring(i) + L".png", 0}, Media::ImageBuffer::makeShared(87, 4, 2, 0),
                    std::uint64_t(40) << 20);
    }
    ASSERT_EQ(store.getCount(), 6u);
    drive({L"100"}, 6);
    Dialog::CacheSizeDialog dialog(L"キャッシュサイズの設定");
    ASSERT_TRUE(dialog.show());
    EXPECT_EQ(store.getCount(), 2u);
    EXPECT_LE(store.getTotal(), std::uint64_t(100) << 20);
    EXPECT_TRUE(store.find({L"/m/5.png", 0}));
}

// Cancel after edits keeps every size and the open-file limit.
TEST_F(CacheDialogTest, CancelAfterEditsAppliesNothing)
{
    // Takes one snapshot of the five cache sizes and the open-file limit, so the state before and
    // after can be compared as a whole.
    const auto sizes = [this] {
        return std::vector<std::int32_t>{caches().getImageCache()->getCacheSize(),
                                         caches().getAudioCache()->getCacheSize(),
                                         caches().getWaveformCache()->getCacheSize(),
                                         caches().getModelCache()->getCacheSize(),
                                         caches().getVramCache()->getCacheSize(),
                                         input_->getInstance()->getFileHandleMax()};
    };
    const auto before = sizes();
    // 150 lies within the range of all seven inputs as listed in FormsHaveTheirItemsAndRanges, so
    // it is the cancel that keeps the sizes, not a refused value.
    drive(Inputs(7, L"150"), 2);
    Dialog::CacheSizeDialog dialog(L"キャッシュサイズの設定");
    EXPECT_FALSE(dialog.show());
    EXPECT_TRUE(driven.cancelButton);
    EXPECT_FALSE(driven.refused);
    EXPECT_EQ(sizes(), before);
}

// Runs a dialog and answers its number of items.
template <class SettingDialog>
std::size_t showCountingItems(bool& accepted)
{
    // The dialog lives only inside this call, so its items are counted here after show() has
    // returned. Since the signature is the same for any dialog type, plain function pointers to it
    // can stand in one table.
    SettingDialog dialog(L"設定");
    accepted = dialog.show();
    return dialog.items.size();
}

// The forms have the items of their tables, and every number input refuses the values just
// outside its range with the range in the tooltip and takes its bounds.
TEST_F(CacheDialogTest, FormsHaveTheirItemsAndRanges)
{
    // The dialogs shown below work on these services, so the holders are declared first and stay
    // alive for the whole test.
    System::Singleton<System::Logger> logger;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Translate::TranslateService> translate;
    // Fixes the machine's values, so the upper limits in the table below do not depend on where
    // the test runs: 16384 for the memory caches and 4096 for input 4 of the cache dialog.
    settings().system.memoryMB = 8192;
    direct3D.getInstance()->gpuMemory = 2048;
    using Show = std::size_t (*)(bool&);
    const struct {
        const char* name;
        Show show;
        // Counts separators and notes as well as inputs, which is why the general form has 15
        // items but only twelve inputs.
        std::size_t items;
    } forms[] = {
        {"general", &showCountingItems<Dialog::GeneralSettingDialog>, 15},
        {"output", &showCountingItems<Dialog::OutputFileSettingDialog>, 5},
        {"cache", &showCountingItems<Dialog::CacheSizeDialog>, 7},
        {"log", &showCountingItems<Dialog::LogSettingDialog>, 5},
        {"language", &showCountingItems<Dialog::LanguageDialog>, 1},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        // Nothing is typed, so this pass also shows that each form accepts the values it opens
        // with.
        drive({}, 6);
        bool accepted = false;
        EXPECT_EQ(form.show(accepted), form.items);
        EXPECT_TRUE(accepted);
    }
    const struct {
        Show show;
        // Zero-based position among the dialog's inputs, not among its items.
        std::size_t input;
        int minimum;
        int maximum;
    } ranges[] = {
        {&showCountingItems<Dialog::GeneralSettingDialog>, 4, 5, 500},
        {&showCountingItems<Dialog::GeneralSettingDialog>, 5, 1, 1000},
        {&showCountingItems<Dialog::GeneralSettingDialog>, 6, 1, 1000},
        {&showCountingItems<Dialog::GeneralSettingDialog>, 7, 1, 1000},
        {&showCountingItems<Dialog::CacheSizeDialog>, 0, 100, 16384},
        {&showCountingItems<Dialog::CacheSizeDialog>, 1, 10, 16384},
        {&showCountingItems<Dialog::CacheSizeDialog>, 2, 10, 16384},
        {&showCountingItems<Dialog::CacheSizeDialog>, 3, 10, 16384},
        {&showCountingItems<Dialog::CacheSizeDialog>, 4, 0, 4096},
        {&showCountingItems<Dialog::CacheSizeDialog>, 5, 5, 200},
        {&showCountingItems<Dialog::CacheSizeDialog>, 6, 100, 30000},
        {&showCountingItems<Dialog::LogSettingDialog>, 3, 1, 10000},
        {&showCountingItems<Dialog::LogSettingDialog>, 4, 1, 100},
    };
    for (const auto& range : ranges) {
        const std::wstring tipText =
            L"値が不正です (" + std::to_wstring(range.minimum) + L" - " + std::to_wstring(range.maximum) + L")";
        SCOPED_TRACE(System::wideToUtf8(tipText) + " at input " + std::to_string(range.input));
        // A minimum of 0 has nothing below it that can be typed.
        const int below = range.minimum > 0 ? range.minimum - 1 : range.maximum + 1;
        // For the range 5 to 500 this tries 4, 501, 5 and 500; for 0 to 4096 it tries 4097 twice,
        // then 0 and 4096. Accepted bounds stay in the settings for later passes, which does no
        // harm because they lie within the range.
        for (const int typed : {below, range.maximum + 1, range.minimum, range.maximum}) {
            SCOPED_TRACE(typed);
            const bool inside = typed >= range.minimum && typed <= range.maximum;
            driven = {};
            Window::ToolTips::reset();
            // The entries before the last are empty and leave their inputs alone. For input 4 the
            // list has five entries and only the fifth is typed.
            Inputs inputs(range.input + 1);
            inputs.back() = std::to_wstring(typed);
            drive(inputs, 6);
            bool accepted = false;
            range.show(accepted);
            EXPECT_EQ(accepted, inside);
            // The driver fills in the tip only on a refusal, so an accepted value must leave it
            // empty.
            EXPECT_EQ(driven.tip, inside ? L"" : tipText);
        }
    }
}

// Choice 0 is the automatic one, stored as an empty name, and choice i + 1 stands for formats[i];
// typing "2" therefore stores formats[1].name. A stored name that is not in the table shows choice
// 0, and OK then replaces it with the empty name.
TEST_F(SettingDialogTest, OutputSettingsStoreTheSoundAndTheYuvChoice)
{
    System::Singleton<Media::Direct3DService> direct3D;
    auto& service = *direct3D.getInstance();
    const auto& formats = Media::YUVformat::rgbToYuvTable();
    // Must come before the cases, which read formats[0] and formats[1].
    ASSERT_GE(formats.size(), 2u);
    const struct {
        const char* name;
        std::wstring stored;
        Inputs typed;
        int shownChoice;
        std::wstring colorSpace;
        std::int32_t range;
    } cases[] = {
        {"chosen", L"", {L"/tmp/終了.wav", L"2", L"1"}, 0, formats[1].name, 1},
        {"kept", formats[0].name, {}, 1, formats[0].name, 0},
        {"unknown name shows automatic", L"BT.9999", {}, 0, L"", 0},
        {"automatic chosen", formats[1].name, {L"", L"0"}, 2, L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driven = {};
        service.outputYUVColorSpace = c.stored;
        service.outputYUVColorRange = 0;
        drive(c.typed, 6);
        Dialog::OutputFileSettingDialog dialog(L"ファイル出力の設定");
        ASSERT_TRUE(dialog.show());
        // Three inputs: the sound file, which is a text field, then the color space and the range.
        ASSERT_EQ(driven.choices.size(), 3u);
        EXPECT_EQ(driven.choices[1], c.shownChoice);
        EXPECT_EQ(service.outputYUVColorSpace, c.colorSpace);
        EXPECT_EQ(service.outputYUVColorRange, c.range);
    }
    // Only the first case typed a path. The later ones left the field alone, so the path must have
    // survived three more OKs.
    EXPECT_EQ(edit().settings.outputCompleteSoundFile, L"/tmp/終了.wav");
    service.section.save(*Setting::getUserSettingStore());
    // Empty because the last case chose automatic.
    EXPECT_EQ(Setting::getUserSettingStore()->getValue("Direct3D", "OutputYUVColorSpace").text, "");
}

// Choice 0 is the default language with an empty name, and choice 1 is the one file in the folder,
// named by its file name without the extension. A stored name without a file shows the default,
// and OK then stores the empty name.
TEST_F(SettingDialogTest, LanguageDefaultStoresAnEmptyNameAndAppliesIt)
{
    const fs::path languages(System::wideToUtf8(System::FileName::expandedPath(L"%Language%")));
    fs::create_directories(languages);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // service and the dialogs look for it.
    std::ofstream(languages / "Test.vnl2") << "[Dialog]\n言語=Language\n";
    int renewed = 0;
    hooks->renewInterface = [&] { ++renewed; };
    System::Singleton<Translate::TranslateService> holder;
    auto& translate = *holder.getInstance();
    const struct {
        const char* name;
        std::wstring stored;
        Inputs typed;
        int shownChoice;
        std::wstring language;
    } cases[] = {
        {"file chosen", L"", {L"1"}, 0, L"Test"},
        {"stored shown", L"Test", {}, 1, L"Test"},
        {"default chosen", L"Test", {L"0"}, 1, L""},
        {"unknown shows default", L"Gone", {}, 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driven = {};
        translate.setLanguage(c.stored);
        // Read after setLanguage(), so that only renewals caused by the dialog are counted.
        const int before = renewed;
        drive(c.typed, 6);
        Dialog::LanguageDialog dialog(L"言語の設定");
        ASSERT_TRUE(dialog.show());
        ASSERT_EQ(driven.choices.size(), 1u);
        EXPECT_EQ(driven.choices[0], c.shownChoice);
        EXPECT_TRUE(dialog.okButton);
        EXPECT_EQ(translate.getLanguage(), c.language);
        EXPECT_EQ(Translate::TranslateService::isActive(), !c.language.empty());
        // OK renews the interface exactly once, even when the language stays the same.
        EXPECT_EQ(renewed, before + 1);
    }
}

// Twenty backups lowered to five: the fifteen oldest files and entries go; "無効" stops the timer.
TEST_F(SettingDialogTest, BackupLimitDeletesTheOldestFilesAndOffStopsTheTimer)
{
    const fs::path folder(System::wideToUtf8(System::FileName::expandedPath(L"%Backup%")));
    fs::create_directories(folder);
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        char name[64];
        // The day runs from 01 to 20 with a leading zero, so sorting the names as text also sorts
        // them by age.
        std::snprintf(name, sizeof(name), "AutoBackup_2026-01-%02d_10-00-00-000.vnp2", i + 1);
        names.push_back(name);
        std::ofstream(folder / name) << "[project]\n";
    }
    // The service is started again now that the files exist, and its backup history must list all
    // twenty of them.
    edit_.reset();
    edit_ = std::make_unique<System::Singleton<Edit::EditService>>();
    ASSERT_EQ(edit().backupHistory.getFileList().size(), 20u);
    // Four projects, two more than the limit typed below, so that lowering the limit has something
    // to remove.
    edit().projectHistory.files = {L"/p/1.vnp2", L"/p/2.vnp2", L"/p/3.vnp2", L"/p/4.vnp2"};
    edit().settings.autoBackup = 1;
    // A running timer is needed first, or the empty timer list at the end would prove nothing.
    edit().backupHistory.startTimer();
    ASSERT_EQ(timers.size(), 1u);

    // In order: resume editing on, automatic backup off, an interval of 3, at most 5 backups and
    // at most 2 history entries.
    drive({L"1", L"0", L"3", L"5", L"2"}, 6);
    Dialog::BackupDialog dialog(L"バックアップ履歴の設定");
    ASSERT_TRUE(dialog.show());
    EXPECT_EQ(driven.shown, (std::vector<std::wstring>{L"無効", L"有効", L"5", L"20", L"10"}));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
        left.push_back(entry.path().filename().string());
    }
    // A directory iterator gives no fixed order, so the names are sorted before the comparison
    // with the last five, days 16 to 20.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<std::string>(names.end() - 5, names.end()));
    ASSERT_EQ(edit().backupHistory.getFileList().size(), 5u);
    // The list in memory has the newest backup first, the opposite of the sorted file names.
    EXPECT_NE(edit().backupHistory.getFileList().front().find(L"2026-01-20"), std::wstring::npos);
    EXPECT_EQ(edit().projectHistory.getFileList(), (std::vector<std::wstring>{L"/p/1.vnp2", L"/p/2.vnp2"}));
    EXPECT_TRUE(timers.empty());
    // storedEdit() ends the edit service and saves its section, so it comes after the last use of
    // edit(), and the lines below can read the store directly.
    EXPECT_EQ(storedEdit("EditResume"), "1");
    EXPECT_EQ(Setting::getUserSettingStore()->getValue("Edit", "AutoBackup").text, "0");
    EXPECT_EQ(Setting::getUserSettingStore()->getValue("Edit", "AutoBackupInterval").text, "3");
    EXPECT_EQ(Setting::getUserSettingStore()->getValue("Edit", "AutoBackupFileMax").text, "5");
    EXPECT_EQ(Setting::getUserSettingStore()->getValue("Edit", "HistoryFileMax").text, "2");
}

TEST_F(SettingDialogTest, DisplayModeIsStoredAndTheViewsRefresh)
{
    System::Singleton<Media::Direct3DService> direct3D;
    auto& service = *direct3D.getInstance();
    // The mode has to start at 1, so that choosing 0 is a real change.
    ASSERT_EQ(service.highDpiMode, 1);
    int refreshed = 0;
    // The counter is a local captured by reference, so the listener is removed again before the
    // test ends. Exactly one call is expected for one OK.
    events.getInstance()->cursorFrameListeners.subscribe(this, [&](std::int32_t) { ++refreshed; });
    drive({L"0"}, 6);
    Dialog::DislpaySettingDialog dialog(L"画面の設定");
    ASSERT_TRUE(dialog.show());
    events.getInstance()->cursorFrameListeners.unsubscribe(this);
    EXPECT_EQ(driven.shown, std::vector<std::wstring>{L"拡大サイズ表示"});
    EXPECT_EQ(refreshed, 1);
    service.section.save(*Setting::getUserSettingStore());
    EXPECT_EQ(Setting::getUserSettingStore()->getValue("Direct3D", "HighDpiMode").text, "0");
}

// The axis texts keep the leading pieces that C's strtol reads as numbers; the scene gets the
// lists and the sizes in one step, and the settings the lists' own text as new scenes' defaults.
TEST_F(SettingDialogTest, GridAxesKeepTheLeadingNumbersAsStrtolReadsThem)
{
    // Works out the expected list with strtol itself, so the table of cases is checked against the
    // C library before the dialog is checked against the table.
    const auto strtolList = [](const std::wstring& text) {
        std::vector<std::int32_t> list;
        std::string rest = System::wideToUtf8(text) + ",";
        // The comma added at the end closes the last piece, so the loop needs no special case for
        // it. For "10, 20,x,30" the pieces are "10", " 20" and "x"; strtol skips the leading space
        // of the second and reads nothing from the third, which ends the list before 30.
        for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1)) {
            const std::string piece = rest.substr(0, comma);
            char* end = nullptr;
            const long value = std::strtol(piece.c_str(), &end, 10);
            if (end == piece.c_str()) {
                break;
            }
            list.push_back(static_cast<std::int32_t>(value));
        }
        return list;
    };
    const struct {
        const wchar_t* typed;
        std::vector<std::int32_t> list;
        // The text is rebuilt from the numbers and not kept as typed: "2x,5" is stored as "2,5",
        // and the spaces, tab and plus sign of the fourth case disappear.
        const char* stored;
    } cases[] = {
        {L"10, 20,x,30", {10, 20}, "10,20"},
        {L"", {}, ""},
        {L"2x,5", {2, 5}, "2,5"},
        {L" -7,+3,\t4 ", {-7, 3, 4}, "-7,3,4"},
        {L"x,1", {}, ""},
        {L",5", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.typed));
        ASSERT_EQ(strtolList(c.typed), c.list);
        // Every input typed, the empty text too.
        Platform::Ui::setDialogDriver([&c](QDialog& window) {
            // drive() skips empty texts, so this driver sets all four inputs itself: width,
            // height, X axis and Y axis.
            const auto inputs = Platform::Ui::dialogInputs(window);
            ASSERT_EQ(inputs.size(), 4u);
            const std::wstring typed[] = {L"64", L"48", c.typed, L"1,2"};
            for (std::size_t i = 0; i < 4; ++i) {
                Platform::Ui::setControlText(inputs[i], typed[i]);
            }
            Platform::Ui::pressDialogCommand(window, 6);
        });
        // Taken just before the dialog, so a difference of exactly one shows that the lists and
        // the sizes were applied as a single edit.
        const std::uint64_t edits = Edit::editCounter.load();
        Dialog::GridDialog dialog(L"グリッド(XY軸)の設定");
        ASSERT_TRUE(dialog.show());
        EXPECT_EQ(Edit::editCounter.load(), edits + 1);
        const Edit::SceneView& view = edit().getCurrentScene()->view;
        EXPECT_EQ(view.gridX, c.list);
        EXPECT_EQ(view.gridY, (std::vector<std::int32_t>{1, 2}));
        EXPECT_EQ(view.gridWidth, 64);
        EXPECT_EQ(view.gridHeight, 48);
        EXPECT_EQ(System::wideToUtf8(settings().gridX), c.stored);
        EXPECT_EQ(settings().gridWidth, 64);
    }
    // The dialog opens on the scene's values; Cancel changes nothing.
    driven = {};
    drive({L"100", L"", L"9"}, 2);
    Dialog::GridDialog dialog(L"グリッド(XY軸)の設定");
    EXPECT_FALSE(dialog.show());
    // These are the values of the last case above: ",5" begins with an empty piece, so its X list
    // is empty and the third input shows nothing.
    EXPECT_EQ(driven.shown, (std::vector<std::wstring>{L"64", L"48", L"", L"1,2"}));
    EXPECT_EQ(edit().getCurrentScene()->view.gridWidth, 64);
}

// Cancel writes nothing, even after every input was changed.
TEST_F(SettingDialogTest, CancelAfterEditsWritesNothing)
{
    System::Singleton<System::Logger> logger;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Translate::TranslateService> translate;
    // Every value any of these dialogs can write, as text.
    const auto values = [&] {
        // Ends the edit service so that its section can be saved in its final state, then gathers
        // the three sections as text and starts a new service for the next dialog. A reference
        // taken from edit() before this call is no longer valid after it.
        auto& store = *Setting::getUserSettingStore();
        edit_.reset();
        settings().editSection.save(store);
        logger.getInstance()->section.save(store);
        direct3D.getInstance()->section.save(store);
        std::string text;
        for (const char* section : {"Edit", "Logger", "Direct3D"}) {
            for (const auto& [key, value] : store.getSectionMap(section)) {
                text += std::string(section) + "." + key + "=" + value.text + "\n";
            }
        }
        edit_ = std::make_unique<System::Singleton<Edit::EditService>>();
        // The language is not part of the three sections, so it is added from the translate
        // service.
        return text + "Translate.Language=" + System::wideToUtf8(translate.getInstance()->getLanguage());
    };
    // Each entry builds its dialog only when called, after the driver for that pass has been
    // installed.
    const std::pair<const char*, std::function<bool()>> dialogs[] = {
        {"general", [] { return Dialog::GeneralSettingDialog(L"a").show(); }},
        {"log", [] { return Dialog::LogSettingDialog(L"a").show(); }},
        {"output", [] { return Dialog::OutputFileSettingDialog(L"a").show(); }},
        {"language", [] { return Dialog::LanguageDialog(L"a").show(); }},
        {"backup", [] { return Dialog::BackupDialog(L"a").show(); }},
        {"display", [] { return Dialog::DislpaySettingDialog(L"a").show(); }},
    };
    // Taken once before the loop, so a value changed by any dialog would also show up in the
    // passes after it.
    const std::string before = values();
    for (const auto& [name, show] : dialogs) {
        SCOPED_TRACE(name);
        // Twenty texts are more than these forms have inputs, and the driver ignores the surplus.
        // "1" works both as typed text and as a choice index.
        drive(Inputs(20, L"1"), 2);
        EXPECT_FALSE(show());
        EXPECT_TRUE(driven.cancelButton);
        EXPECT_FALSE(driven.refused);
        EXPECT_EQ(values(), before);
    }
}

}  // namespace
