/*
 * Brings up the event, undo and edit services for one test and gives it helpers to file objects on
 * the current scene, replay undo records and compare states. An object from addObject carries an
 * ItemEffect, whose items give records real values to change. describe() turns the state into
 * text, so two states compare as strings, while restoreFlags replays a step's records and names
 * the update flags they raised. The colour panel belongs to the fixture and each ColorHandle
 * refers to it, so colour changes made through a handle show in the same text.
 */
#pragma once

// The services an edit needs (events, undo, the edit service's stand-in) and
// a small effect with real items, for the transaction and undo tests.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/EventService.h"
#include "core/Log.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemText.h"
#include "project/ColorSetting.h"
#include "project/EditService.h"
#include "project/Group.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoHistory.h"
#include "project/undo/UndoService.h"

namespace Fixture {

class ItemEffect : public Effect::EffectBase {
public:
    // The base is built before the members, so items exists when each member's constructor takes
    // it. The members follow in the order of their declaration: value, text, range.
    ItemEffect()
        : EffectBase(L"テスト効果", Effect::EffectKind::Filter, Effect::EffectMedia::Video),
          value(items, L"値", 0, -1000, 1000, true), text(items, L"テキスト", L""),
          range(items, L"対象レイヤー数", 0, 0, 100, true)
    {
    }
    // Makes an effect with the constructor's default values; neither this effect's current values
    // nor the items from addItem are carried over.
    std::shared_ptr<EffectBase> create() override { return std::make_shared<ItemEffect>(); }
    Effect::EffectItemLayerRange& getLayerRange() override { return range; }

    // Changes the item count, as a reloaded script may.
    void addItem() { extra.push_back(std::make_unique<Effect::EffectItemInteger>(items, L"追加", 0, 0, 9, true)); }

    Effect::EffectItemInteger value;
    Effect::EffectItemText text;
    Effect::EffectItemLayerRange range;
    // Held through pointers so that an item keeps its address when the vector grows, since the
    // effect's item list holds plain pointers.
    std::vector<std::unique_ptr<Effect::EffectItemInteger>> extra;
};

class FakeColorSetting : public Component::ColorSetting {
public:
    Color getCurrentColor() const override { return current; }
    Color getPreviousColor() const override { return previous; }
    void setColors(const Color& newCurrent, const Color& newPrevious) override
    {
        current = newCurrent;
        previous = newPrevious;
    }
    // The two starting colours differ in channels 0 and 2 alone. describe() prints just these, so
    // the starting state reads "color 1,0 0,1".
    Color current = {1.0f, 0.0f, 0.0f, 1.0f};
    Color previous = {0.0f, 0.0f, 1.0f, 1.0f};
};

// The panels' handle on the one fake panel, as the real panel makes a new handle per record.
class ColorHandle : public Component::ColorSetting {
public:
    // Keeps a reference, so the panel must outlive the handle.
    explicit ColorHandle(FakeColorSetting& panel) : panel(panel) {}
    Color getCurrentColor() const override { return panel.current; }
    Color getPreviousColor() const override { return panel.previous; }
    void setColors(const Color& current, const Color& previous) override { panel.setColors(current, previous); }
    FakeColorSetting& panel;
};

// The effect names of an object in list order.
inline std::vector<std::wstring> effectNames(const Edit::Object& object)
{
    std::vector<std::wstring> names;
    for (const auto& effect : object.effects.list) {
        names.emplace_back(effect->name);
    }
    return names;
}

class EditTest : public ::testing::Test {
public:
    EditTest() : undo(*System::Singleton<Undo::UndoService>::getInstance()),
                 edit(*System::Singleton<Edit::EditService>::getInstance())
    {
    }

    // Asks the service on each call, so after a scene switch scene() and history() mean the new
    // scene, while a reference kept from before still means the old one.
    Edit::Scene& scene() { return *edit.getCurrentScene(); }
    Undo::UndoHistory& history() { return scene().undoHistory; }

    // An object filed on the current scene, with one effect of real items. A
    // running effect service learns that effect, so that the object can be copied.
    std::shared_ptr<Edit::Object> addObject(std::int32_t layer, std::int32_t start, std::int32_t end)
    {
        auto* effects = System::Singleton<Effect::EffectService>::getInstance();
        // The lookup comes first so that a second addObject does not register the effect again.
        if (effects != nullptr && !effects->createEffect(L"テスト効果")) {
            effects->registerEffect<ItemEffect>();
        }
        auto& layers = scene().layers;
        const std::size_t position = layers.addObject(layer, start, end);
        auto object = layers.entries[std::size_t(layer)]->objects[position];
        object->effects.list.push_back(std::make_shared<ItemEffect>());
        layers.updateLayerObjectList();
        return object;
    }

    // An object of a registered effect, filed on the current scene.
    std::shared_ptr<Edit::Object> createObject(const wchar_t* effect, std::int32_t layer, std::int32_t start,
                                               std::int32_t end)
    {
        auto& layers = scene().layers;
        const std::size_t position = layers.createObject(effect, layer, start, end);
        auto object = layers.entries[std::size_t(layer)]->objects[position];
        layers.updateLayerObjectList();
        return object;
    }

    // Returns a copy of the list, so a test can walk it while edits change the layer; the objects
    // themselves are shared.
    std::vector<std::shared_ptr<Edit::Object>> objectsOf(std::int32_t layer)
    {
        return scene().layers.getEntry(layer).objects;
    }

    // The cast is unchecked: the object needs at least one effect, and the first must be an
    // ItemEffect, as addObject leaves it.
    static ItemEffect& effectOf(const std::shared_ptr<Edit::Object>& object)
    {
        return static_cast<ItemEffect&>(*object->effects.list.front());
    }

    // The flags the given records' undo or redo sets on a fresh section; the
    // section then closes and files what they changed.
    std::string restoreFlags(const Undo::UndoStep& step, bool redo)
    {
        auto section = edit.beginUpdateSection();
        if (redo) {
            for (std::size_t i = 0; i < step.size(); ++i) {
                step.at(i).redo(section);
            }
        } else {
            // Undo goes from the last record to the first, since a later record starts from the
            // state an earlier one left. The index is tested before it is decremented: a size of 3
            // visits 2, 1, 0 and a size of 0 visits nothing.
            for (std::size_t i = step.size(); i-- > 0;) {
                step.at(i).undo(section);
            }
        }
        return flagsOf(section);
    }

    static std::string flagsOf(const Edit::UpdateSection& s)
    {
        std::string text;
        const std::pair<bool, const char*> flags[] = {
            {s.objectsChanged, "objects"},   {s.effectsChanged, "effects"},       {s.sectionsChanged, "sections"},
            {s.itemValuesChanged, "values"}, {s.timePanelChanged, "time"},        {s.colorPanelChanged, "color"},
            {s.textPanelChanged, "text"},    {s.objectChanged, "object"},         {s.layersChanged, "layers"},
            {s.sceneChanged, "scene"},       {s.focusChanged, "focus"},           {s.cursorFrameChanged, "frame"},
            {s.cursorLayerChanged, "cursorLayer"},
        };
        // Names come out in table order, not in the order the flags were set: changed item values
        // and effects give "effects values". With no flag set the text is empty.
        for (const auto& [set, name] : flags) {
            if (set) {
                text += text.empty() ? "" : " ";
                text += name;
            }
        }
        return text;
    }

    // Everything the records can change, with the identity of layers, objects,
    // groups and effects, so that undo must bring back the same instances.
    std::string describe()
    {
        std::ostringstream out;
        const auto& layers = scene().layers;
        for (std::size_t i = 0; i < layers.entries.size(); ++i) {
            const auto& entry = *layers.entries[i];
            const auto& layer = *entry.layer;
            // A layer without objects and with unchanged settings adds no line, so a list that
            // merely grew by such layers still describes as before.
            if (entry.objects.empty() && !layer.isChanged()) {
                continue;
            }
            // The address counts only for a changed layer; an unchanged one prints null and may be
            // another instance. Names go in as lengths, so a rename shows here only when the
            // length differs.
            out << "entry " << i << " layer " << layer.index << " " << (layer.isChanged() ? &layer : nullptr) << " x"
                << layer.x << " y" << layer.y << " v" << layer.volume << " b" << layer.balance << " h" << layer.hide
                << " l" << layer.lock << " n" << layer.name.size() << "\n";
            for (const auto& object : entry.objects) {
                out << "  object " << object->serial << " layer " << object->layer << " " << object->frame.start
                    << "-" << object->frame.end << " name " << object->name.size() << " group " << object->group.get()
                    << " flags " << object->clipping << object->camera << object->groupControl << " points";
                for (auto offset : object->frame.sectionOffsets) {
                    out << " " << offset;
                }
                for (const auto& effect : object->effects.list) {
                    out << "\n    effect " << effect.get() << " d" << effect->disable << " l" << effect->lock;
                    for (const auto* item : effect->items) {
                        out << " [" << item->toString() << "]";
                    }
                }
                out << "\n";
            }
        }
        out << "color " << colorPanel.current[0] << "," << colorPanel.current[2] << " " << colorPanel.previous[0]
            << "," << colorPanel.previous[2] << "\n";
        return out.str();
    }

    // The order of these members matters. The holders come before the references because the
    // constructor dereferences the running instances, and destruction in reverse ends the edit
    // service before the undo and event services.
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undoHolder;
    System::Singleton<Edit::EditService> editHolder;
    Undo::UndoService& undo;
    Edit::EditService& edit;
    FakeColorSetting colorPanel;
};

}  // namespace Fixture
