// The file-drop handlers that the figure, model and text inputs register, and
// what a drop on one of them asks of the edit commands.
#include "plugin/LayerDropFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessageOf.h"
#include "core/LogCapture.h"
#include "core/Text.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "effect/object/FigureLoad.h"
#include "effect/object/ModelLoad.h"
#include "effect/object/TextInput.h"
#include "plugin/InputService.h"
#include "project/Object.h"

using namespace std::string_literals;

namespace {

// Members are destroyed in reverse order, so hooks goes before the service that its lambda uses.
// Keep the service declared first.
class LayerDropFileTest : public testing::Test {
protected:
    // Sends the registrations of effects to this fixture's own service, so a test can look them up
    // there. The lambda holds this and must not be called after the fixture is gone.
    LayerDropFileTest()
    {
        hooks->registerLayerDropFile = [this](const wchar_t* pluginName, const wchar_t* effectName,
                                              const std::wstring& filter) {
            Effect::LayerDropFile::registerLayerDropFile(service, pluginName, effectName, filter);
        };
    }

    // Null stands for two cases: no plug-in of that name, or one that is not a LayerDropFile, for
    // which dynamic_cast gives null. The service owns the result, so it must not be kept longer
    // than the service.
    Effect::LayerDropFile* find(const std::wstring& name)
    {
        for (const auto& plugin : service.getPluginList()) {
            if (plugin->name == name) {
                return dynamic_cast<Effect::LayerDropFile*>(plugin.get());
            }
        }
        return nullptr;
    }

    Plugin::InputService service;
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
};

TEST_F(LayerDropFileTest, InputEffectsRegisterTheirHandlersWhenTheirDefinitionIsMade)
{
    Effect::FigureLoad figure;
    Effect::ModelLoad model;
    Effect::TextInput text;
    // Holds the effect by reference, so one table can drive three different effect types; the
    // effects have to outlive the rows.
    struct Row {
        Effect::EffectBase& effect;
        const wchar_t* plugin;
        std::wstring filter;
        const wchar_t* extension;
    };
    const Row rows[] = {
        {figure, L"図形オブジェクト", L"SvgFile (*.svg)\0*.svg\0\0"s, L"svg"},
        {model, L"モデルオブジェクト", L"ObjFile (*.obj)\0*.obj\0\0"s, L"obj"},
        {text, L"テキストオブジェクト", L"TxtFile (*.txt)\0*.txt\0\0"s, L"txt"},
    };
    // Started after the effects are built, so the registrations counted below are those that
    // createResource makes.
    LogCapture log;
    for (const Row& row : rows) {
        row.effect.createResource();
    }
    // Has to follow the registrations, as the drop map is filled from the plug-ins known at this
    // moment.
    service.updateExtTypeList();
    for (const Row& row : rows) {
        SCOPED_TRACE(System::wideToUtf8(row.plugin));
        const std::string name = System::wideToUtf8(row.plugin);
        EXPECT_EQ(log.count("INFO|Plugin::InputService::registerPlugin|register input plugin [" + name + "]"), 1);
        Effect::LayerDropFile* plugin = find(row.plugin);
        // Stops the test here, since the lines below follow the pointer.
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->flags, 16u);
        EXPECT_EQ(plugin->fileFilter, row.filter);
        EXPECT_EQ(plugin->effectName, row.effect.name);
        EXPECT_EQ(plugin->sectionName, "Input." + name);
        const auto& drops = service.getFileDropMap();
        const auto found = drops.find(row.extension);
        ASSERT_NE(found, drops.end());
        EXPECT_EQ(found->second.front().get(), plugin);
        // Nothing reads these files as media.
        EXPECT_FALSE(service.hasExtension(row.extension, Plugin::InputService::Video));
        // The handler is in the service's plug-in list like a reader, yet it gives no input file
        // for its own extension.
        EXPECT_EQ(plugin->createInputFile(L"/x/a." + std::wstring(row.extension), 0), nullptr);
        EXPECT_EQ(TestSupport::messageOf([&] { plugin->showSetting(nullptr); }),
                  "not implement.\n\n[Place]\nPlugin::InputPlugin::showSetting()");
    }
}

TEST_F(LayerDropFileTest, WithoutAnInputServiceNothingIsRegistered)
{
    // An empty hook stands for a program without an input service; createResource has to check for
    // it and do nothing.
    hooks->registerLayerDropFile = nullptr;
    Effect::ModelLoad model;
    model.createResource();
    EXPECT_EQ(find(L"モデルオブジェクト"), nullptr);
}

TEST_F(LayerDropFileTest, DropCreatesTheEffectsObjectThenSeparatesOnlyWhenAsked)
{
    struct Row {
        const char* name;
        bool setting;
        bool separable;
        std::vector<std::string> calls;
    };
    // In the first row the object could be separated but the setting is off, so "can separate"
    // must be missing: the setting is asked first, and a no ends the drop there.
    const Row rows[] = {
        {"setting off", false, true, {"create モデルファイル 3 120", "load /m/a.obj", "setting"}},
        {"setting on, nothing to separate", true, false,
         {"create モデルファイル 3 120", "load /m/a.obj", "setting", "can separate"}},
        {"setting on, separable", true, true,
         {"create モデルファイル 3 120", "load /m/a.obj", "setting", "can separate", "separate"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> calls;
        Edit::Object object(3, 120, 219);
        // Runs the callback at once, within the call, so "load" follows "create" in the list. The
        // loading hook compares addresses to prove that it gets this very object and no copy.
        hooks->createObject = [&](const wchar_t* effectName, std::int32_t layer, std::int32_t frame,
                                  std::function<void(Edit::Object&)> callback) {
            calls.push_back("create " + System::wideToUtf8(effectName) + " " + std::to_string(layer) + " " +
                            std::to_string(frame));
            callback(object);
        };
        hooks->loadDroppedFile = [&](Edit::Object& into, const std::wstring& path) {
            EXPECT_EQ(&into, &object);
            calls.push_back("load " + System::wideToUtf8(path));
        };
        // Each of these hooks notes its call before it answers, so the list shows the order and
        // also which questions were never asked.
        hooks->separateVideoAudio = [&] {
            calls.push_back("setting");
            return row.setting;
        };
        hooks->canSeparateAudioObject = [&] {
            calls.push_back("can separate");
            return row.separable;
        };
        hooks->separateAudioObject = [&] { calls.push_back("separate"); };
        Effect::ModelLoad model;
        Effect::LayerDropFile drop(L"モデルオブジェクト", L"ObjFile (*.obj)\0*.obj\0\0"s);
        // Set by hand, as this handler is built directly and not through registerLayerDropFile. It
        // is the name that "create" must receive, together with layer 3 and frame 120 from the
        // drop.
        drop.effectName = model.name;
        drop.fileDrop(L"/m/a.obj", 3, 120);
        EXPECT_EQ(calls, row.calls);
    }
}

}  // namespace
