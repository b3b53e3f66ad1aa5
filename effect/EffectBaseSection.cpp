// The text form of an effect (EffectBase's section operations), kept apart
// from the rest of the base.
#include "effect/EffectBase.h"

#include "core/Exception.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/item/EffectItem.h"
#include "effect/EffectPresetTargetList.h"

#include <exception>

namespace Effect {

namespace {

// Both save forms start with these lines. Flags that are off leave no entry, so the reader has to
// take a missing key as 0.
void writeHead(const EffectBase& effect, System::IniFile::Save& writer)
{
    writer.writeValue("effect.name", std::wstring(effect.name));
    if (effect.disable) {
        writer.writeValue("effect.disable", std::string("1"));
    }
    if (effect.hide) {
        writer.writeValue("display.hide", std::string("1"));
    }
    if (effect.lock) {
        writer.writeValue("display.lock", std::string("1"));
    }
}

// Nonzero counts as set. An exception from the conversion is not caught here and passes to the
// caller.
bool readFlag(const System::IniFile::SectionRef& section, const std::string& key)
{
    return section.findValue(key).toInt(0) != 0;
}

}  // namespace

// Entries follow the order of items, each value directly followed by its hidden mark if it has
// one.
void EffectBase::saveIniSectionParameter(System::IniFile::Save& writer) const
{
    writeHead(*this, writer);
    for (const EffectItem* item : items) {
        // Without a name there is no key to write, and the loader skips such items in the same
        // way.
        if (item->name.empty()) {
            continue;
        }
        const std::string key = System::wideToUtf8(item->name);
        if (!item->noValue) {
            writer.writeValue(key.c_str(), item->toString());
        }
        // Checked apart from the value, so the mark is also kept for items that store none.
        if (item->hidden) {
            writer.writeValue((key + ".hide").c_str(), std::string("1"));
        }
    }
}

// Uses the same keys as the full form, so loadIniSectionParameter can read the result; values of
// unchecked items then stay as they were.
void EffectBase::savePresetSectionParameter(System::IniFile::Save& writer,
                                            const EffectPresetTargetList::Target& target) const
{
    writeHead(*this, writer);
    for (const EffectItem* item : items) {
        // isChecked is asked last, only for items that have both a name and a value to write.
        if (item->name.empty() || item->noValue || !target.isChecked(item->name)) {
            continue;
        }
        writer.writeValue(System::wideToUtf8(item->name).c_str(), item->toString());
    }
}

// Walks the items and looks each one up, so section keys that match no item are ignored.
void EffectBase::loadIniSectionParameter(const System::IniFile::SectionRef& section)
{
    disable = readFlag(section, "effect.disable");
    hide = readFlag(section, "display.hide");
    lock = readFlag(section, "display.lock");
    for (EffectItem* item : items) {
        if (item->name.empty()) {
            continue;
        }
        const std::string key = System::wideToUtf8(item->name);
        if (!item->noValue) {
            const auto found = section.map().find(key);
            // An absent key is not an error: the item keeps its current value.
            if (found != section.map().end()) {
                // Parsing is guarded item by item, so one rejected value doesn't stop those after
                // it.
                try {
                    item->fromString(found->second.text);
                } catch (const std::exception& e) {
                    System::Log::warn("Effect::EffectBase::loadIniSectionParameter", "%s", e.what());
                }
            }
        }
        item->hidden = readFlag(section, key + ".hide");
    }
}

// The older form has its own key for the disabled flag and carries no hide or lock that is read
// here, so both keep their state.
void EffectBase::loadVnjSectionParameter(const System::IniFile::SectionRef& section)
{
    disable = readFlag(section, "_disable");
    const std::wstring effectName = name;
    for (const auto& [key, value] : section.map()) {
        // Names the effect and is no item, so it must not go through the lookup.
        if (key == "_name") {
            continue;
        }
        try {
            const std::wstring wideKey = System::utf8ToWide(key);
            EffectItem* target = nullptr;
            for (EffectItem* item : items) {
                if (item->name == wideKey) {
                    target = item;
                    break;
                }
            }
            // The mapping is a second choice, used only if no item has the key as its present
            // name.
            if (target == nullptr) {
                target = findItemByOldName(key);
            }
            if (target != nullptr) {
                // Receives the key as written and the effect's name, so the item can tell which
                // older value it is given.
                target->loadVnjValue(value.text, wideKey, name, false);
            }
        } catch (const std::exception&) {
            System::Log::warn("Effect::EffectBase::loadVnjSectionParameter",
                              "ini file effect parameter invalid. [%s](%s)", System::wideToUtf8(effectName).c_str(),
                              key.c_str());
        }
    }
}

// The section is chosen by effect name: for an effect named Blur it is OldScript.Blur, whose
// entries lead from an older key to a present item name.
EffectItem* EffectBase::findItemByOldName(const std::string& key) const
{
    const auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    if (settings == nullptr) {
        return nullptr;
    }
    const auto* section = settings->effect.findSectionMap("OldScript." + System::wideToUtf8(name));
    if (section == nullptr) {
        return nullptr;
    }
    const auto found = section->find(key);
    if (found == section->end()) {
        return nullptr;
    }
    // The mapped name must still match an item; otherwise the search ends in null and the key is
    // dropped.
    const std::wstring itemName = System::utf8ToWide(found->second.text);
    for (EffectItem* item : items) {
        if (item->name == itemName) {
            return item;
        }
    }
    return nullptr;
}

// Items are paired by index, so both effects must hold them in the same order, as instances of one
// type are expected to.
void EffectBase::setItemData(const EffectBase& other)
{
    // A pointer comparison: equal text at another address counts as a different effect.
    if (other.name != name) {
        throw System::makeException("Effect::EffectBase::setItemData", "different effect.");
    }
    if (other.items.size() != items.size()) {
        throw System::makeException("Effect::EffectBase::setItemData", "different number of items.");
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->assign(*other.items[i]);
        // Copied on its own, next to assign, so that the mark follows the value.
        items[i]->hidden = other.items[i]->hidden;
    }
}

}  // namespace Effect
