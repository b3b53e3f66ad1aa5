#pragma once

// Property rows over the real window, edit and undo services, offscreen: a row list over the
// main window's client area stands in for the block, the property panel gives the target object
// and the section, and a scene holds objects whose effects the rows edit.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "core/SelectList.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "panel/property/SettingComponent.h"
#include "project/EditService.h"
#include "project/Layer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoHistory.h"
#include "project/undo/UndoService.h"

namespace PropertyRowTest {

// What an effect heard from the rows.
struct Heard {
    std::int32_t kind;
    const Effect::EffectBase* effect;
    const void* item;
    const Edit::Object* object;
};

inline const System::SelectList& kindList()
{
    static const System::SelectList list{{2, L"円"}, {5, L"四角"}, {9, L"三角"}};
    return list;
}

// A test effect of its own type that keeps what it heard from the rows.
template <class Derived>
class HeardEffect : public Effect::EffectBase {
public:
    using EffectBase::EffectBase;
    std::shared_ptr<EffectBase> create() override { return std::make_shared<Derived>(); }
    bool onEffectEvent(Effect::EffectEvent& event) override
    {
        heard.push_back({event.kind, event.effect.get(), event.argument.pointer, event.object});
        return true;
    }
    // The item each notice named, in order.
    std::vector<const void*> heardItems() const
    {
        std::vector<const void*> items;
        for (const Heard& notice : heard) {
            items.push_back(notice.item);
        }
        return items;
    }

    std::vector<Heard> heard;
};

// A filter with one item of each kind the tests edit; the check's name can be given, so that two
// instances of one effect type may differ in it.
class RowEffect : public Effect::EffectBase {
public:
    explicit RowEffect(const wchar_t* checkName = L"反転")
        : EffectBase(L"テスト行", Effect::EffectKind::Filter, Effect::EffectMedia::Video), check(items, checkName, false, true)
    {
        x.notifyChange = true;
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<RowEffect>(); }
    bool onEffectEvent(Effect::EffectEvent& event) override
    {
        heard.push_back({event.kind, event.effect.get(), event.argument.pointer, event.object});
        return true;
    }

    Effect::EffectItemCheck check;
    Effect::EffectItemNumber x{items, L"X", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemSelect kind{items, L"種類", 2, kindList()};
    Effect::EffectItemNumber y{items, L"Y", 0.0, -1000.0, 1000.0, 0.1};
    std::vector<Heard> heard;
};

// Another type, with items of the same names and classes.
class OtherEffect : public Effect::EffectBase {
public:
    OtherEffect() : EffectBase(L"テスト別", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<OtherEffect>(); }

    Effect::EffectItemCheck check{items, L"反転", false, true};
    Effect::EffectItemNumber x{items, L"X", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemSelect kind{items, L"種類", 2, kindList()};
};

class PropertyRowFixture : public ServiceWidgetTest::ServiceWidgetFixture {
public:
    void SetUp() override
    {
        ServiceWidgetFixture::SetUp();
        undo_ = std::make_unique<System::Singleton<Undo::UndoService>>();
        edit_ = std::make_unique<System::Singleton<Edit::EditService>>();
        panel_ = std::make_unique<System::Singleton<Component::SettingComponent>>();
    }
    void TearDown() override
    {
        rows.clear();
        panel_.reset();
        edit_.reset();
        undo_.reset();
        effects_.reset();
        ServiceWidgetFixture::TearDown();
    }

    // The registry with the built-in movements, for rows that choose one.
    Effect::EffectService& useEffectService()
    {
        if (!effects_) {
            effects_ = std::make_unique<System::Singleton<Effect::EffectService>>();
        }
        return *System::Singleton<Effect::EffectService>::getInstance();
    }
    Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::getInstance(); }
    Edit::Scene& scene() { return *edit().getCurrentScene(); }
    Undo::UndoService& undo() { return *System::Singleton<Undo::UndoService>::getInstance(); }
    Component::SettingComponent& panel() { return *System::Singleton<Component::SettingComponent>::getInstance(); }
    std::size_t undoSteps() { return scene().undoHistory.steps.size(); }

    // An object on the layer from frame 0 to the end, with the effects in order.
    std::shared_ptr<Edit::Object> addObject(std::int32_t layer, std::int32_t end,
                                            std::vector<std::shared_ptr<Effect::EffectBase>> effects)
    {
        auto& layers = scene().layers;
        layers.ensureLayer(layer);
        const std::size_t at = layers.addObject(layer, 0, end);
        auto object = layers.entries[std::size_t(layer)]->objects[at];
        object->effects.list = std::move(effects);
        layers.updateLayerObjectList();
        return object;
    }
    void select(const std::vector<std::shared_ptr<Edit::Object>>& objects)
    {
        scene().view.selection.objects = objects;
    }
    void target(const std::shared_ptr<Edit::Object>& object, std::int32_t section = 0)
    {
        panel().targetObject = object;
        panel().currentSectionIndex = section;
    }

    // Keeps a made row until the test ends, laid out over the list's width.
    template <class Row>
    Row& keep(std::shared_ptr<Row> row)
    {
        Row& made = *row;
        rows.push_back(std::move(row));
        list().updateRect();
        return made;
    }

    std::vector<std::shared_ptr<Window::WindowControl>> rows;

private:
    std::unique_ptr<System::Singleton<Undo::UndoService>> undo_;
    std::unique_ptr<System::Singleton<Edit::EditService>> edit_;
    std::unique_ptr<System::Singleton<Component::SettingComponent>> panel_;
    std::unique_ptr<System::Singleton<Effect::EffectService>> effects_;
};

}  // namespace PropertyRowTest
