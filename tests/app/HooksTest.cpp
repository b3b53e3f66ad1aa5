#include "app/Hooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemCheck.h"
#include "media/MediaHooks.h"
#include "panel/property/EffectItemCheckControl.h"
#include "panel/property/SettingComponent.h"
#include "project/ProjectHooks.h"
#include "QtApplication.h"

namespace {

using Entries = std::vector<std::pair<std::string, bool>>;

// Every entry of a hooks struct is a std::function, all of one size: a struct
// larger than its table has an entry that the table (and so the test) misses.
template <class T>
void expectAllFilled(const Entries& entries)
{
    EXPECT_EQ(sizeof(T), entries.size() * sizeof(std::function<void()>)) << "the table misses an entry";
    for (const auto& [name, filled] : entries) {
        EXPECT_TRUE(filled) << name << " is left empty";
    }
}

class HooksTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    // The program's hooks, restored for the tests that follow.
    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    System::ScopedHooks<Media::MediaHooks> media{Media::mediaHooks()};
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    System::ScopedHooks<Effect::EffectHooks> effect{Effect::effectHooks()};
};

TEST_F(HooksTest, TheProgramFillsEveryHookOfEveryFolder)
{
    App::fillHooks();
    const System::CoreHooks& c = *core;
    expectAllFilled<System::CoreHooks>({
        {"stopBackupTimer", bool(c.stopBackupTimer)},
        {"showException", bool(c.showException)},
        {"recover", bool(c.recover)},
        {"showStartupError", bool(c.showStartupError)},
        {"addLoopHandle", bool(c.addLoopHandle)},
        {"removeLoopHandle", bool(c.removeLoopHandle)},
        {"renewInterface", bool(c.renewInterface)},
        {"showLanguageNotice", bool(c.showLanguageNotice)},
        {"makeImageCache", bool(c.makeImageCache)},
        {"makeAudioCache", bool(c.makeAudioCache)},
        {"makeModelCache", bool(c.makeModelCache)},
        {"makeWaveformCache", bool(c.makeWaveformCache)},
        {"makeVramCache", bool(c.makeVramCache)},
        {"makeIniFileCache", bool(c.makeIniFileCache)},
        {"postCommand", bool(c.postCommand)},
        {"sendCommand", bool(c.sendCommand)},
        {"runCommand", bool(c.runCommand)},
    });
    expectAllFilled<Media::MediaHooks>({{"showWarningBox", bool(media->showWarningBox)}});
    const Edit::ProjectHooks& p = *project;
    expectAllFilled<Edit::ProjectHooks>({
        {"postStatusMessage", bool(p.postStatusMessage)},
        {"stopPlayer", bool(p.stopPlayer)},
        {"forgetSectionState", bool(p.forgetSectionState)},
        {"rebuildBlocks", bool(p.rebuildBlocks)},
        {"showsObject", bool(p.showsObject)},
        {"refreshBlocks", bool(p.refreshBlocks)},
        {"refreshTimeSetting", bool(p.refreshTimeSetting)},
        {"refreshColor", bool(p.refreshColor)},
        {"refreshText", bool(p.refreshText)},
    });
    const Effect::EffectHooks& e = *effect;
    expectAllFilled<Effect::EffectHooks>({
        {"showError", bool(e.showError)},
        {"checkTrust", bool(e.checkTrust)},
        {"filterPlugins", bool(e.filterPlugins)},
        {"hasInputExtension", bool(e.hasInputExtension)},
        {"getInputFile", bool(e.getInputFile)},
        {"moduleTypeLabel", bool(e.moduleTypeLabel)},
        {"createObject", bool(e.createObject)},
        {"addEffect", bool(e.addEffect)},
        {"setEffect", bool(e.setEffect)},
        {"loadObjectAlias", bool(e.loadObjectAlias)},
        {"loadEffectAlias", bool(e.loadEffectAlias)},
        {"makeItemControl", bool(e.makeItemControl)},
    });
}

TEST_F(HooksTest, ServicesThatDoNotExistAnswerAsIfTheyHadNothingToOffer)
{
    App::fillHooks();
    EXPECT_FALSE(core->addLoopHandle({-1, true}, [] {}));
    EXPECT_FALSE(core->postCommand(Event::EventCommandType::WaveformReady, 0, nullptr));
    EXPECT_FALSE(core->sendCommand(Event::EventCommandType::SetClipboardImage, 0, nullptr));
    EXPECT_FALSE(project->showsObject());
    EXPECT_FALSE(effect->checkTrust(L"a.anm2", L"", 1));
    EXPECT_TRUE(effect->filterPlugins().empty());
    EXPECT_FALSE(effect->hasInputExtension(L"avi", Effect::InputStream::Video));
    EXPECT_FALSE(effect->getInputFile(L"/m/a.avi", Effect::InputStream::Video).has_value());
}

class Sample final : public Effect::EffectBase {
public:
    Sample() : EffectBase(L"サンプル", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<Sample>(); }
    Effect::EffectItemCheck check{items, L"反転", false, true};
};

TEST_F(HooksTest, ItemsGetRowsOnlyWhileThePropertyPanelExists)
{
    App::fillHooks();
    Sample effect;
    auto& block = *reinterpret_cast<Component::EffectSetting*>(&effect);
    EXPECT_EQ(effect.check.createControl(block, effect), nullptr);
    {
        System::Singleton<Component::SettingComponent> panel;
        const auto row = effect.check.createControl(block, effect);
        ASSERT_NE(dynamic_cast<Component::EffectItemCheckControl*>(row.get()), nullptr);
        EXPECT_EQ(&row->item, &effect.check);
    }
    EXPECT_EQ(effect.check.createControl(block, effect), nullptr);
}

TEST_F(HooksTest, TheCacheHolderBuildsEveryRenderCacheThroughTheProgramsHooks)
{
    App::fillHooks();
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Cache::CacheService> holder;
    const auto& caches = *System::Singleton<Cache::CacheService>::getInstance();
    EXPECT_NE(caches.getImageCache(), nullptr);
    EXPECT_NE(caches.getAudioCache(), nullptr);
    EXPECT_NE(caches.getModelCache(), nullptr);
    EXPECT_NE(caches.getWaveformCache(), nullptr);
    EXPECT_NE(caches.getVramCache(), nullptr);
    EXPECT_NE(caches.getIniFileCache(), nullptr);
}

}  // namespace
