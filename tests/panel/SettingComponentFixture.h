/*
 * Supplies small effects with fixed items and a fixture that runs the property panel on them.
 * SetUp connects the hooks, writes known window settings, starts the services and registers the
 * effects. A test then fills the scene with addObject, calls makePanel and compares the blocks
 * through names and rowWords. The hooks look the panel up on each call, so edits work with or
 * without one. TearDown removes the panel first and then the services in reverse order.
 */
#pragma once

// The property panel over the real window, edit, undo and effect services, offscreen, docked
// over the whole client area of the main window, with test effects whose items the blocks
// show: an input with its output, video filters with group labels, an audio filter and a
// filter without items.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemGroupLabel.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "panel/property/EffectItemBaseControl.h"
#include "panel/property/EffectItemControlMaker.h"
#include "panel/property/EffectItemGroupLabelControl.h"
#include "window/widget/TextControl.h"
#include "panel/property/EffectSetting.h"
#include "panel/property/EffectSettingHeader.h"
#include "panel/property/SettingComponent.h"
#include "panel/property/SettingHeader.h"
#include "project/EditService.h"
#include "project/Layer.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/undo/UndoHistory.h"
#include "project/undo/UndoService.h"
#include "window/WindowService.h"

namespace SettingPanelTest {

// The items are handed the base's items list as they are constructed, so their declaration order
// is the order in which they join it.
class PanelInput : public Effect::EffectBase {
public:
    PanelInput() : EffectBase(L"テスト入力", Effect::EffectKind::Input, Effect::EffectMedia::Video) {}
    // Returns a fresh effect with default values; nothing of this instance's state is carried
    // over.
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PanelInput>(); }
    Effect::EffectItemCheck a{items, L"入力A", false, true};
    Effect::EffectItemCheck b{items, L"入力B", false, true};
};

class PanelAudioInput : public Effect::EffectBase {
public:
    PanelAudioInput() : EffectBase(L"テスト音声入力", Effect::EffectKind::Input, Effect::EffectMedia::Audio) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PanelAudioInput>(); }
    Effect::EffectItemCheck a{items, L"音量", false, true};
};

class PanelOutput : public Effect::EffectBase {
public:
    PanelOutput() : EffectBase(L"テスト出力", Effect::EffectKind::Output, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PanelOutput>(); }
    Effect::EffectItemCheck a{items, L"出力A", false, true};
};

// Has no items of its own, unlike the video output, so an object ending in it covers an output
// without item rows.
class PanelAudioOutput : public Effect::EffectBase {
public:
    PanelAudioOutput() : EffectBase(L"テスト音声出力", Effect::EffectKind::Output, Effect::EffectMedia::Audio) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PanelAudioOutput>(); }
};

// A video filter: two rows, a group of two rows, the group's end, one more row.
class PanelFilter : public Effect::EffectBase {
public:
    explicit PanelFilter(const wchar_t* name = L"テストA", std::uint8_t media = Effect::EffectMedia::Video)
        : EffectBase(name, Effect::EffectKind::Filter, media)
    {
    }
    // Passes name and media on, so an effect created from a filter built with other arguments
    // keeps them.
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PanelFilter>(name, media); }
    Effect::EffectItemCheck first{items, L"一", false, true};
    Effect::EffectItemCheck second{items, L"二", false, true};
    Effect::EffectItemGroupLabel group{items, L"グループ"};
    Effect::EffectItemCheck third{items, L"三", false, true};
    Effect::EffectItemCheck fourth{items, L"四", false, true};
    Effect::EffectItemGroupLabel end{items, L""};
    Effect::EffectItemCheck fifth{items, L"五", false, true};
};

// Differs from its base in name alone, which gives tests two filters they can tell apart in a
// list. It needs its own create(), because the inherited one would return a plain PanelFilter
// under this name.
class PanelFilterB : public PanelFilter {
public:
    PanelFilterB() : PanelFilter(L"テストB") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PanelFilterB>(); }
};

// Same items as the video filter but with audio media, so a difference in how the two are treated
// can only come from the media.
class PanelAudioFilter : public PanelFilter {
public:
    PanelAudioFilter() : PanelFilter(L"テスト音声", Effect::EffectMedia::Audio) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PanelAudioFilter>(); }
};

// Registers no item and so gives the case of a block with nothing to list.
class PanelEmptyFilter : public Effect::EffectBase {
public:
    PanelEmptyFilter() : EffectBase(L"テスト空", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PanelEmptyFilter>(); }
};

class SettingComponentFixture : public ServiceWidgetTest::ServiceWidgetFixture {
public:
    void SetUp() override
    {
        ServiceWidgetFixture::SetUp();
        // As the program wires it: items make their rows through the panel's maker.
        effectHooks_->makeItemControl = &Component::EffectItemControlMaker::make;
        // The close of an edit reaches the panel as the program wires it.
        const auto shown = [] { return System::Singleton<Component::SettingComponent>::getInstance(); };
        projectHooks_->forgetSectionState = [shown] {
            if (auto* p = shown()) {
                p->forgetSectionState();
            }
        };
        projectHooks_->rebuildBlocks = [shown] {
            if (auto* p = shown()) {
                p->rebuildBlocks();
            }
        };
        projectHooks_->showsObject = [shown] { return shown() != nullptr && shown()->showsObject(); };
        projectHooks_->refreshBlocks = [shown] {
            if (auto* p = shown()) {
                p->refreshBlocks();
            }
        };
        System::IniFile& store = *Setting::getUserSettingStore();
        // Both sections are emptied first, so values left by an earlier test cannot shape the
        // panel. The entries below are written before any panel exists.
        store.getSectionMap("Window.setting").clear();
        store.getSectionMap("Setting").clear();
        // The first entry spells out std::pair so that the list's element type can be deduced; the
        // others are converted to it.
        for (const auto& [key, value] : {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"},
                                         {"area", "4"}, {"hide", "0"}}) {
            store.getValue("Window.setting", key).text = value;
        }
        // The services are created here and not as plain members, because the hooks and the
        // settings above have to be in place first.
        undo_ = std::make_unique<System::Singleton<Undo::UndoService>>();
        edit_ = std::make_unique<System::Singleton<Edit::EditService>>();
        effects_ = std::make_unique<System::Singleton<Effect::EffectService>>();
        auto& effects = *System::Singleton<Effect::EffectService>::getInstance();
        // createEffect finds effects by name, so an effect has to be registered here before
        // addObject can use it.
        effects.registerEffect<PanelInput>();
        effects.registerEffect<PanelAudioInput>();
        effects.registerEffect<PanelOutput>();
        effects.registerEffect<PanelAudioOutput>();
        effects.registerEffect<PanelFilter>();
        effects.registerEffect<PanelFilterB>();
        effects.registerEffect<PanelAudioFilter>();
        effects.registerEffect<PanelEmptyFilter>();
    }
    // The panel goes first, while the services it shows are still there, and the base fixture goes
    // last because the services were started on top of it.
    void TearDown() override
    {
        panel_.reset();
        effects_.reset();
        edit_.reset();
        undo_.reset();
        ServiceWidgetFixture::TearDown();
    }

    // Builds the panel after the scene is in place and docks it over the client area.
    Component::SettingComponent& makePanel()
    {
        // The old panel is destroyed before the new one is built. Assigning alone would construct
        // the second while the first still exists, giving two live holders of one singleton.
        panel_.reset();
        panel_ = std::make_unique<System::Singleton<Component::SettingComponent>>();
        Window::WindowService& windows = service();
        // The layout is sized from the client size plus the separator. With a separator of 4, for
        // instance, the width is kWidth + 2 and the height kHeight + 4. The layout must be redone
        // before the panel updates its rectangle from it.
        windows.layoutWidth = kWidth + Window::WindowService::separatorSize() - 2;
        windows.layoutHeight = kHeight + Window::WindowService::separatorSize();
        windows.relayout(true);
        panel().updateRect(true);
        return panel();
    }

    Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::getInstance(); }
    Edit::Scene& scene() { return *edit().getCurrentScene(); }
    Undo::UndoService& undo() { return *System::Singleton<Undo::UndoService>::getInstance(); }
    Effect::EffectService& effects() { return *System::Singleton<Effect::EffectService>::getInstance(); }
    // Valid only after makePanel; the result is dereferenced without a check.
    Component::SettingComponent& panel() { return *System::Singleton<Component::SettingComponent>::getInstance(); }
    // Counts the steps of the current scene's history, so a test can compare the number before and
    // after an edit.
    std::size_t undoSteps() { return scene().undoHistory.steps.size(); }

    // An object on the layer over the frames with new instances of the named effects.
    std::shared_ptr<Edit::Object> addObject(std::int32_t layer, std::int32_t start, std::int32_t end,
                                            const std::vector<const wchar_t*>& names,
                                            std::vector<std::int32_t> points = {})
    {
        auto& layers = scene().layers;
        // The layer must exist before entries is indexed with it, and its number must not be
        // negative, since the cast would turn it into a huge index.
        layers.ensureLayer(layer);
        const std::size_t at = layers.addObject(layer, start, end);
        auto object = layers.entries[std::size_t(layer)]->objects[at];
        for (const wchar_t* name : names) {
            object->effects.list.push_back(effects().createEffect(name));
        }
        object->frame.sectionOffsets = std::move(points);
        // Done last, when the object has its effects and section offsets, so the layer's list is
        // rebuilt from the finished object.
        layers.updateLayerObjectList();
        return object;
    }

    // The names of the object's effects in list order.
    static std::vector<std::wstring> names(const Edit::Object& object)
    {
        std::vector<std::wstring> list;
        for (const auto& effect : object.effects.list) {
            list.emplace_back(effect->name);
        }
        return list;
    }

    // A block's rows as words: "<group label>" for a label, "|" for the end of a group, the
    // item's name for a row.
    static std::vector<std::wstring> rowWords(const Component::EffectSetting& block)
    {
        // With one row per item, a PanelFilter reads 一, 二, <グループ>, 三, 四, |, 五. A row that has no
        // item and is neither a label nor a group's end becomes "?", so it shows in a comparison
        // instead of being dropped.
        std::vector<std::wstring> words;
        for (const auto& row : block.rows) {
            if (auto* label = dynamic_cast<Component::EffectItemGroupLabelControl*>(row.get())) {
                words.push_back(L"<" + label->caption->text + L">");
            } else if (dynamic_cast<Component::EffectItemGroupLabelTerminateControl*>(row.get()) != nullptr) {
                words.emplace_back(L"|");
            } else {
                words.push_back(row->getItem() != nullptr ? row->getItem()->name : L"?");
            }
        }
        return words;
    }

private:
    // The hooks are plain members and so outlast TearDown, which means they can still be called
    // while the services shut down.
    System::ScopedHooks<Effect::EffectHooks> effectHooks_{Effect::effectHooks()};
    System::ScopedHooks<Edit::ProjectHooks> projectHooks_{Edit::projectHooks()};
    std::unique_ptr<System::Singleton<Undo::UndoService>> undo_;
    std::unique_ptr<System::Singleton<Edit::EditService>> edit_;
    std::unique_ptr<System::Singleton<Effect::EffectService>> effects_;
    std::unique_ptr<System::Singleton<Component::SettingComponent>> panel_;
};

}  // namespace SettingPanelTest
