#include "dialog/InputPluginDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DialogFixture.h"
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

#include <QDialog>
#include <QWidget>

using namespace std::string_literals;

namespace {

// A reader of made-up extensions that opens every path as a two-frame video.
class ExtensionReader : public Plugin::InputPlugin {
public:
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

// One step the OK path took, with what held at that moment.
struct Step {
    std::string name;
    bool inSection;
    std::size_t openFiles;
    std::int32_t generation;
};

template <class Cache>
class RecordingCache : public Cache {
public:
    RecordingCache(const char* name, std::vector<Step>& steps) : name_(name), steps_(steps) {}
    void clear() override
    {
        Cache::clear();
        auto* input = System::Singleton<Plugin::InputService>::getInstance();
        steps_.push_back({name_, Edit::EditLock::threadSectionCount() > 0, input ? input->cachedFileCount() : 0,
                          Effect::MediaCacheGeneration::current()});
    }
    // Tasks waiting on the loader: the idle wait's marker shows here while a build runs.
    std::size_t waiting() const { return this->getLoader()->getQueueCount(); }

private:
    const char* name_;
    std::vector<Step>& steps_;
};

class InputPluginDialogTest : public DialogTest::DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        hooks->makeImageCache = [this] { return std::make_shared<RecordingCache<Cache::ImageCache>>("image", steps); };
        hooks->makeAudioCache = [this] { return std::make_shared<RecordingCache<Cache::AudioCache>>("audio", steps); };
        hooks->makeWaveformCache = [this] {
            auto cache = std::make_shared<RecordingCache<Cache::WaveformCache>>("waveform", steps);
            waveform = cache.get();
            return cache;
        };
        caches_ = std::make_unique<System::Singleton<Cache::CacheService>>();
        media->getAudioCache = [this] { return caches_->getInstance()->getAudioCache(); };
        edit_ = std::make_unique<System::Singleton<Edit::EditService>>();
        project->stopPlayer = [this](std::int32_t) { steps.push_back({"stop", false, 0, 0}); };
        input_ = std::make_unique<System::Singleton<Plugin::InputService>>();
        first = std::make_shared<ExtensionReader>(L"First Reader", L"First (*.fa;*.fb)\0*.fa;*.fb\0\0"s);
        second = std::make_shared<ExtensionReader>(L"Second Reader", L"Second (*.sa)\0*.sa\0\0"s);
        input().registerPlugin("ExtensionReader", [this] { return first; });
        input().registerPlugin("ExtensionReader", [this] { return second; });
        input().updateExtTypeList();
        Effect::MediaCacheGeneration::reset();
    }
    void TearDown() override
    {
        input_.reset();
        edit_.reset();
        caches_.reset();
        Effect::MediaCacheGeneration::reset();
        DialogFixture::TearDown();
    }

    Plugin::InputService& input() { return *input_->getInstance(); }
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

    // Types the texts into the two readers' rows, then presses OK (6) or Cancel (2).
    void drive(const std::wstring& firstText, const std::wstring& secondText, int command)
    {
        const std::size_t firstLine = line(*first);
        const std::size_t secondLine = line(*second);
        Platform::Ui::setDialogDriver([=, this](QDialog& window) {
            const auto inputs = Platform::Ui::dialogInputs(window);
            if (inputs.size() != input().getPluginList().size()) {
                ADD_FAILURE() << "one row per reader";
                Platform::Ui::pressDialogCommand(window, 2);
                return;
            }
            for (QWidget* row : inputs) {
                shown.push_back(Platform::Ui::controlText(row));
            }
            stepsAtShow = steps.size();
            if (!firstText.empty()) {
                Platform::Ui::setControlText(inputs[firstLine], firstText);
            }
            if (!secondText.empty()) {
                Platform::Ui::setControlText(inputs[secondLine], secondText);
            }
            Platform::Ui::pressDialogCommand(window, command);
        });
    }

    System::ScopedHooks<Cache::MediaCacheHooks> media{Cache::mediaCacheHooks()};
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    std::unique_ptr<System::Singleton<Cache::CacheService>> caches_;
    std::unique_ptr<System::Singleton<Edit::EditService>> edit_;
    std::unique_ptr<System::Singleton<Plugin::InputService>> input_;
    std::shared_ptr<ExtensionReader> first;
    std::shared_ptr<ExtensionReader> second;
    RecordingCache<Cache::WaveformCache>* waveform = nullptr;
    std::vector<Step> steps;
    std::vector<std::wstring> shown;
    std::size_t stepsAtShow = 0;
};

TEST_F(InputPluginDialogTest, TypedExtensionsAreReducedAndLowered)
{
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
    EXPECT_EQ(Dialog::InputPluginDialog::reduceExtensions(L"*.MP4 ;x"), L"MP4x");
}

// OK: priorities by line, then inside one transaction the waveform, image and
// audio caches, then the open files; the maps follow the new extensions.
TEST_F(InputPluginDialogTest, OkStoresPrioritiesAndExtensionsThenClearsInOrder)
{
    ASSERT_TRUE(input().getInputFile(L"/m/clip.fa", Plugin::InputService::Video));
    ASSERT_EQ(input().cachedFileCount(), 1u);
    first->priority = 40;
    drive(L"MP4, .Avi;*.mkv", L"*.", 6);
    Dialog::InputPluginDialog dialog(L"入力プラグインの設定");
    ASSERT_TRUE(dialog.show());
    EXPECT_EQ(shown.at(line(*first)), L"fa,fb");
    EXPECT_EQ(shown.at(line(*second)), L"sa");
    EXPECT_EQ(first->ext, L"mp4,avimkv");
    EXPECT_EQ(second->ext, L"");
    const auto& list = input().getPluginList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->priority, static_cast<std::int32_t>(i)) << System::wideToUtf8(list[i]->name);
    }
    ASSERT_EQ(steps.size(), stepsAtShow + 4);
    const char* order[] = {"stop", "waveform", "image", "audio"};
    for (std::size_t i = 0; i < 4; ++i) {
        const Step& step = steps[stepsAtShow + i];
        EXPECT_EQ(step.name, order[i]);
        if (i > 0) {
            EXPECT_TRUE(step.inSection) << step.name;
            EXPECT_EQ(step.openFiles, 1u) << step.name << ": the files close after the caches";
        }
    }
    EXPECT_EQ(input().cachedFileCount(), 0u);
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
    EXPECT_GT(Effect::MediaCacheGeneration::current(), steps.back().generation) << "advanced after the files closed";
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
    EXPECT_EQ(steps.size(), stepsAtShow);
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

// The row menu moves readers to the top and the end, with their typed texts,
// and restores a row's defaults; the order left at OK is the priority order.
TEST_F(InputPluginDialogTest, RowMenuMovesRowsAndRestoresTheDefaults)
{
    const std::size_t last = input().getPluginList().size() - 1;
    Dialog::InputPluginDialog dialog(L"入力プラグインの設定");
    std::vector<std::wstring> entries;
    std::vector<std::wstring> names;
    std::vector<std::wstring> texts;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        const auto inputs = Platform::Ui::dialogInputs(window);
        const auto choose = [&](std::size_t line, int position) {
            Window::PopupMenu menu;
            dialog.fillRowMenu(menu, line);
            if (entries.empty()) {
                entries = menuEntries(menu);
            }
            menu.commands.at(Platform::Ui::positionCommand(menu.menu, position))();
        };
        // The first reader to the end, the second (now above it) to the top with its typed text.
        choose(last - 1, 1);
        Platform::Ui::setControlText(inputs[last - 1], L"typed");
        choose(last - 1, 0);
        Platform::Ui::setControlText(inputs[1], L"zz");
        choose(1, 3);
        for (const auto* row : dialog.getRows()) {
            names.push_back(Platform::Ui::controlText(row->nameControl));
            texts.push_back(Platform::Ui::controlText(row->hwnd));
        }
        Platform::Ui::pressDialogCommand(window, 6);
    });
    ASSERT_TRUE(dialog.show());
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"先頭に移動", L"最後に移動", L"-", L"拡張子を標準に戻す", L"-",
                                                  L"(プラグインの設定)"}));
    ASSERT_EQ(names.size(), last + 1);
    EXPECT_EQ(names.front(), L"Second Reader");
    EXPECT_EQ(texts.front(), L"typed");
    EXPECT_EQ(names.back(), L"First Reader");
    EXPECT_EQ(texts.back(), L"fa,fb");
    EXPECT_NE(texts[1], L"zz") << "restored to the reader's defaults";
    EXPECT_FALSE(texts[1].empty());
    EXPECT_EQ(second->priority, 0);
    EXPECT_EQ(second->ext, L"typed");
    EXPECT_EQ(first->priority, static_cast<std::int32_t>(last));
    EXPECT_EQ(first->ext, L"");
    EXPECT_EQ(input().getPluginList().front(), second);
}

// A waveform build running when the dialog opens is told to stop and waited
// for; the flag is down again afterwards, so the next build completes.
TEST_F(InputPluginDialogTest, RunningWaveformBuildStopsBeforeTheDialogAndBuildsResumeAfter)
{
    std::atomic<bool> started{false};
    std::atomic<bool> sawMarker{false};
    media->getAudioInfo = [&](const std::wstring& name, std::int32_t& rate, std::int64_t& count) {
        rate = 1;
        count = 3;
        if (name != L"/m/long.wav") {
            return true;
        }
        started = true;
        // Holds the build until the dialog's idle wait is queued behind it (bounded).
        for (int i = 0; i < 10000 && waveform->waiting() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sawMarker = waveform->waiting() > 0;
        return true;
    };
    EXPECT_FALSE(waveform->getWaveform(L"/m/long.wav", 0));
    for (int i = 0; i < 10000 && !started; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(started);
    Platform::Ui::setDialogDriver([](QDialog& window) { Platform::Ui::pressDialogCommand(window, 2); });
    Dialog::InputPluginDialog dialog(L"入力プラグインの設定");
    EXPECT_FALSE(dialog.show());
    EXPECT_TRUE(sawMarker);
    EXPECT_EQ(waveform->getStore().getCount(), 0u) << "the running build was abandoned";

    EXPECT_FALSE(waveform->getWaveform(L"/m/short.wav", 0));
    waveform->waitIdle();
    EXPECT_TRUE(waveform->getWaveform(L"/m/short.wav", 0)) << "the flag is down again";
}

}  // namespace
