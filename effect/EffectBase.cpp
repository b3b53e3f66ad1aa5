/*
 * Supplies the fallback behaviour of every effect, and the shared code that saves, loads, copies
 * and announces item values. An operation that calls require lets the declared table raise first;
 * only then does it do nothing, return a neutral value or raise through notImplement. The section
 * code writes the flags and then walks items, using each item's name as its key, while setItemData
 * pairs the items of two effects by position. Loading treats values one at a time, so a bad one
 * costs a log line and not the rest of the effect. The items list holds plain pointers that
 * nothing here frees.
 */
#include "effect/EffectBase.h"

#include "core/Exception.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "effect/EffectEvent.h"
#include "effect/EffectPresetTargetList.h"
#include "effect/OperationTable.h"
#include "effect/item/EffectItem.h"

#include <atomic>
#include <exception>
#include <stdexcept>

namespace Effect {

namespace {

// Effects are also created on render workers (scripts), so the counter is atomic.
std::atomic<std::uint64_t> serialCounter{0};

// Marked noreturn so that the fallbacks with a return type can end in this call without a return
// statement.
[[noreturn]] void notImplement(const char* place)
{
    throw System::makeException(place, "not implement.");
}

}  // namespace

// The tests build on each other, so their order counts. With x as Any, fits(0, 1) is true at the
// second test; swapped, fits(1, 0) passes no test and ends false at the last line.
bool fits(std::uint8_t x, std::uint8_t y)
{
    // Has to come before the equality test: None fits nothing, not even itself, and fits(5, 5)
    // would otherwise be true.
    if (x == EffectMedia::None) {
        return false;
    }
    if (x == y || x == EffectMedia::Any) {
        return true;
    }
    // A combined x takes either half: fits(3, 1) and fits(3, 2) are both true.
    if ((y == EffectMedia::Video || y == EffectMedia::Audio) && x == EffectMedia::VideoAudio) {
        return true;
    }
    // Of the defined codes, x can only be Video, Audio or Camera here if y is VideoAudio. So
    // fits(1, 3) and fits(2, 3) are true, and fits(4, 3) is false.
    return y == EffectMedia::VideoAudio && x != EffectMedia::Camera;
}

// The counter is raised before it is read, so the first effect gets serialId 1. filterMedia starts
// out equal to media; a type that filters something else has to change it afterwards.
EffectBase::EffectBase(const wchar_t* name, std::uint8_t kind, std::uint8_t media, const wchar_t* category)
    : serialId(++serialCounter), name(name), kind(kind), media(media), filterMedia(media), category(category)
{
}

EffectBase::~EffectBase() = default;

// A type that declared no table passes every check, so its missing operations show the plain
// fallback behaviour.
void EffectBase::require(const char* operation) const
{
    if (operations != nullptr) {
        operations->require(operation);
    }
}

// The order of the two calls decides which error is seen: a body the table lists but the class
// lacks raises from require, and anything else reaches notImplement.
std::unique_ptr<Media::ResourceBuffer> EffectBase::inputVideo(Render::RenderVideoTargetObject&)
{
    require("inputVideo");
    notImplement("Effect::EffectBase::inputVideo");
}

// Doing nothing is a valid answer for this step, so only the table can make it raise.
void EffectBase::preInputVideo(Render::RenderVideoTargetObject&)
{
    require("preInputVideo");
}

void EffectBase::outputVideo(Render::RenderVideoTargetObject&, Media::RenderBuffer&,
                             std::unique_ptr<Media::ResourceBuffer>&&)
{
    require("outputVideo");
    notImplement("Effect::EffectBase::outputVideo");
}

void EffectBase::anchorPass(Render::RenderVideoTargetObject&, std::int32_t, std::int32_t)
{
    require("anchorPass");
}

Render::RenderVideoTargetObjectView EffectBase::getOutputView(Render::RenderVideoTargetObject&)
{
    require("getOutputView");
    notImplement("Effect::EffectBase::getOutputView");
}

void EffectBase::setOutputView(const Render::RenderVideoTargetObjectView&)
{
    require("setOutputView");
    notImplement("Effect::EffectBase::setOutputView");
}

std::unique_ptr<Media::ResourceBuffer> EffectBase::filterVideo(Render::RenderVideoTargetObject&,
                                                               std::unique_ptr<Media::ResourceBuffer>&&)
{
    require("filterVideo");
    notImplement("Effect::EffectBase::filterVideo");
}

void EffectBase::controlVideo(Render::RenderVideoTargetObject&)
{
    require("controlVideo");
}

std::unique_ptr<Media::AudioBuffer> EffectBase::inputAudio(Render::RenderAudioTargetObject&)
{
    require("inputAudio");
    notImplement("Effect::EffectBase::inputAudio");
}

void EffectBase::preInputAudio(Render::RenderAudioTargetObject&)
{
    require("preInputAudio");
}

void EffectBase::outputAudio(Render::RenderAudioTargetObject&, Media::AudioBuffer&,
                             std::unique_ptr<Media::AudioBuffer>&&)
{
    require("outputAudio");
    notImplement("Effect::EffectBase::outputAudio");
}

std::unique_ptr<Media::AudioBuffer> EffectBase::filterAudio(Render::RenderAudioTargetObject&,
                                                            std::unique_ptr<Media::AudioBuffer>&&)
{
    require("filterAudio");
    notImplement("Effect::EffectBase::filterAudio");
}

void EffectBase::controlAudio(Render::RenderAudioTargetObject&)
{
    require("controlAudio");
}

EffectDefine* EffectBase::getDefaultInputEffect()
{
    require("getDefaultInputEffect");
    return nullptr;
}

// The untranslated name is the answer whenever translation can't be used, so callers get a usable
// text in each case.
std::wstring EffectBase::getDisplayName()
{
    require("getDisplayName");
    const auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    if (translate == nullptr || !Translate::TranslateService::isActive()) {
        return name;
    }
    // The name goes in twice, as both arguments of the lookup.
    return translate->translateEffect(name, name);
}

std::int32_t EffectBase::getAudioTrackInfo(std::int32_t)
{
    require("getAudioTrackInfo");
    return 0;
}

EffectItemLayerRange& EffectBase::getLayerRange()
{
    require("getLayerRange");
    notImplement("Effect::EffectBase::getLayerRange");
}

std::uint32_t EffectBase::getSourceSize()
{
    require("getSourceSize");
    return 0;
}

InputMovieEffect* EffectBase::getInputMovieEffect()
{
    require("getInputMovieEffect");
    return nullptr;
}

// An empty pointer is the normal answer here, while getWaveformPosition raises. Callers should
// have a waveform before they ask for its position.
std::shared_ptr<Media::WaveformBuffer> EffectBase::getWaveform(Render::RenderVideoTargetObject&)
{
    require("getWaveform");
    return {};
}

double EffectBase::getWaveformPosition(Render::RenderVideoTargetObject&)
{
    require("getWaveformPosition");
    notImplement("Effect::EffectBase::getWaveformPosition");
}

bool EffectBase::usesReferenceScene(Edit::Scene&)
{
    require("usesReferenceScene");
    return false;
}

// Raises and doesn't return false, so a caller never goes on with a time that was not set.
bool EffectBase::getReferenceSceneTime(Edit::Scene&, std::int32_t, double&)
{
    require("getReferenceSceneTime");
    notImplement("Effect::EffectBase::getReferenceSceneTime");
}

std::int32_t EffectBase::getReferenceSceneIndex() const
{
    require("getReferenceSceneIndex");
    return -1;
}

bool EffectBase::anchorEvent(Anchor::AnchorItemParam&, std::int32_t)
{
    require("anchorEvent");
    notImplement("Effect::EffectBase::anchorEvent");
}

bool EffectBase::onEffectEvent(EffectEvent&)
{
    require("onEffectEvent");
    return false;
}

bool EffectBase::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>&)
{
    require("acceptsFileExtension");
    return false;
}

// This hook, createResource and shareResource skip require, so leaving them out of a derived class
// passes silently, whatever its table lists.
void EffectBase::onRegister(EffectDefine&)
{
}

void EffectBase::updateItemVisibility()
{
    require("updateItemVisibility");
}

void EffectBase::setupEffectSetting(Component::EffectSetting&)
{
    require("setupEffectSetting");
}

void EffectBase::createResource()
{
}

void EffectBase::shareResource(EffectBase&)
{
}

// The caller passes self because the event carries a shared reference to the effect, which can't
// be made from this.
void EffectBase::notifyItemChange(Edit::UpdateSection* scope, Edit::Object* object,
                                  const std::shared_ptr<EffectBase>& self, EffectItem& item)
{
    if (!item.notifyChange) {
        return;
    }
    EffectEvent event;
    event.kind = 1;
    event.scope = scope;
    event.object = object;
    event.effect = self;
    // The event only borrows the item, so a handler must not keep this pointer beyond the item's
    // life.
    event.argument.pointer = &item;
    // The handler's result is dropped: a change is announced, not put up for refusal.
    onEffectEvent(event);
    event.effect.reset();
}

namespace {

// A flag is written only when set, which means that loading relies on an absent key reading as 0.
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

// A flag that does not read is logged and left off, as a bad item value is:
// dropping the whole object for it would lose the object at the next save.
bool readFlag(const System::IniFile::SectionRef& section, const std::string& key, const char* place)
{
    try {
        return section.findValue(key).toInt(0) != 0;
    } catch (const std::exception& e) {
        System::Log::warn(place, "%s", e.what());
        return false;
    }
}

}  // namespace

// A hidden item named X with the value 5 gives two entries, X=5 and X.hide=1.
void EffectBase::saveIniSectionParameter(System::IniFile::Save& writer) const
{
    writeHead(*this, writer);
    for (const EffectItem* item : items) {
        // The name is the key, so an unnamed item has nothing to be stored under.
        if (item->name.empty()) {
            continue;
        }
        const std::string key = System::wideToUtf8(item->name);
        if (!item->noValue) {
            writer.writeValue(key.c_str(), item->toString());
        }
        // Stands outside the noValue test because an item without a value can still be hidden.
        if (item->hidden) {
            writer.writeValue((key + ".hide").c_str(), std::string("1"));
        }
    }
}

// Items left out here keep their current value when the text is loaded, since
// loadIniSectionParameter skips absent keys.
void EffectBase::savePresetSectionParameter(System::IniFile::Save& writer,
                                            const EffectPresetTargetList::Target& target) const
{
    writeHead(*this, writer);
    for (const EffectItem* item : items) {
        if (item->name.empty() || item->noValue || !target.isChecked(item->name)) {
            continue;
        }
        writer.writeValue(System::wideToUtf8(item->name).c_str(), item->toString());
    }
}

// The three flags and the hidden marks are replaced on each load, but an item whose key is absent
// keeps the value it had.
void EffectBase::loadIniSectionParameter(const System::IniFile::SectionRef& section)
{
    constexpr const char* kPlace = "Effect::EffectBase::loadIniSectionParameter";
    disable = readFlag(section, "effect.disable", kPlace);
    hide = readFlag(section, "display.hide", kPlace);
    lock = readFlag(section, "display.lock", kPlace);
    for (EffectItem* item : items) {
        if (item->name.empty()) {
            continue;
        }
        const std::string key = System::wideToUtf8(item->name);
        if (!item->noValue) {
            const auto found = section.map().find(key);
            if (found != section.map().end()) {
                // Taken before parsing, as the only way back if the new value turns out not to be
                // savable.
                const std::string before = item->toString();
                try {
                    // The check below uses the item's own text after parsing, not the text read,
                    // because toString is what a later save writes.
                    item->fromString(found->second.text);
                    // A value that would not save would make every later save of the project fail.
                    if (!System::IniFile::Save::takesValue(item->toString())) {
                        item->fromString(before);
                        System::Log::warnW(kPlace, L"effect item value not savable; not read. %s",
                                           found->second.getDescription().c_str());
                    }
                } catch (const std::exception& e) {
                    System::Log::warn("Effect::EffectBase::loadIniSectionParameter", "%s", e.what());
                }
            }
        }
        item->hidden = readFlag(section, key + ".hide", kPlace);
    }
}

// Goes through the keys of the section and looks for an item for each, the reverse of
// loadIniSectionParameter, because an older key may differ from the item's present name.
void EffectBase::loadVnjSectionParameter(const System::IniFile::SectionRef& section)
{
    const std::wstring effectName = name;
    try {
        disable = section.findValue("_disable").toInt(0) != 0;
    } catch (const std::exception&) {
        disable = false;
        System::Log::warn("Effect::EffectBase::loadVnjSectionParameter",
                          "ini file effect parameter invalid. [%s](%s)", System::wideToUtf8(effectName).c_str(),
                          "_disable");
    }
    for (const auto& [key, value] : section.map()) {
        if (key == "_name") {
            continue;
        }
        // One try for each key, so a value that fails is logged and the next key is still read.
        try {
            const std::wstring wideKey = System::utf8ToWide(key);
            EffectItem* target = nullptr;
            for (EffectItem* item : items) {
                if (item->name == wideKey) {
                    target = item;
                    break;
                }
            }
            // Present names win; the settings are asked only when no item bears the key itself. A
            // key that neither way resolves is passed over without a log line.
            if (target == nullptr) {
                target = findItemByOldName(key);
            }
            if (target != nullptr) {
                const std::string before = target->toString();
                // The item gets the key as it stood in the section, even when it was found under
                // another name.
                target->loadVnjValue(value.text, wideKey, name, false);
                // A value that would not save would make every later save of the project fail.
                if (!System::IniFile::Save::takesValue(target->toString())) {
                    target->fromString(before);
                    // Caught just below, so an unsavable value is logged like one that failed to
                    // parse, after the old value is back.
                    throw std::invalid_argument("not savable");
                }
            }
        } catch (const std::exception&) {
            System::Log::warn("Effect::EffectBase::loadVnjSectionParameter",
                              "ini file effect parameter invalid. [%s](%s)", System::wideToUtf8(effectName).c_str(),
                              key.c_str());
        }
    }
}

// Null covers four cases: no settings service, no section for this effect, no entry for the key,
// or an entry naming an item this effect doesn't have.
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
    // The entry's text is the present item name, in UTF-8, while items hold wide names.
    const std::wstring itemName = System::utf8ToWide(found->second.text);
    for (EffectItem* item : items) {
        if (item->name == itemName) {
            return item;
        }
    }
    return nullptr;
}

void EffectBase::setItemData(const EffectBase& other)
{
    // Compares pointers, not characters. This works because instances of one type share the same
    // static name text.
    if (other.name != name) {
        throw System::makeException("Effect::EffectBase::setItemData", "different effect.");
    }
    // Both checks precede the loop, which indexes the two lists together and would run past the
    // end of a shorter one.
    if (other.items.size() != items.size()) {
        throw System::makeException("Effect::EffectBase::setItemData", "different number of items.");
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->assign(*other.items[i]);
        items[i]->hidden = other.items[i]->hidden;
    }
}

}  // namespace Effect
