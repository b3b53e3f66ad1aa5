/*
 * Keeps an object's ordered list of effects and enforces which effect may stand where. An input
 * stands first with its output at index 1 and filters behind it; a control effect or a filter can
 * also be first. setEffectByDefine passes a definition to the placing method for its kind, and
 * that method creates the instance. Definitions are looked up in the service given at construction
 * or else in the singleton. The other methods reorder filters, repair or copy the list, classify
 * the object and work out number values for a frame or a section point.
 */
#include "project/EffectManager.h"

#include <algorithm>
#include <cwchar>

#include "core/Exception.h"
#include "core/Text.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/movement/MovementBase.h"
#include "effect/object/MoveEffect.h"
#include "project/Object.h"
#include "render/SectionTime.h"

namespace Edit {

namespace {

using Effect::EffectBase;
using Effect::EffectKind::Control;
using Effect::EffectKind::Filter;
using Effect::EffectKind::Input;
using Effect::EffectKind::Output;

// getObjectType compares the first effect with this name, so it has to match the registered text
// exactly.
constexpr const wchar_t* FilterObjectName = L"フィルタオブジェクト";

// An inclusive range check. Callers cast to EffectItemNumber when it is true, so each type code
// between Number and SpeedNumber must belong to such an item.
bool isNumberItem(const Effect::EffectItem& item)
{
    return item.typeCode >= Effect::EffectItemType::Number && item.typeCode <= Effect::EffectItemType::SpeedNumber;
}

// Built-in types are told by the identity of their registered name text.
bool isRegisteredType(const Effect::EffectService* registry, const EffectBase& effect, const wchar_t* name)
{
    // Without a registry there is no registered text to compare identities with, so the characters
    // decide.
    if (registry == nullptr) {
        return std::wcscmp(effect.name, name) == 0;
    }
    return registry->isRegisteredType(effect, name);
}

}  // namespace

// With no service set, lookups ask the singleton on each call, so a manager can be built before
// the registry exists.
EffectManager::EffectManager() : service(nullptr)
{
}

EffectManager::EffectManager(Effect::EffectService* service) : service(service)
{
}

EffectManager::Define& EffectManager::findDefine(const std::wstring& name) const
{
    auto* registry = service != nullptr ? service : System::Singleton<Effect::EffectService>::getInstance();
    if (registry == nullptr) {
        // No registry yet: nothing is registered.
        throw System::makeException("Effect::EffectService::findEffect", "not found effect.", System::wideToUtf8(name));
    }
    return registry->findEffect(name);
}

EffectManager::Define& EffectManager::findDefineByOldName(const std::wstring& name) const
{
    auto* registry = service != nullptr ? service : System::Singleton<Effect::EffectService>::getInstance();
    if (registry == nullptr) {
        throw System::makeException("Effect::EffectService::findEffect", "not found effect.", System::wideToUtf8(name));
    }
    return registry->findEffectByOldName(name);
}

// Goes back to the registry by the effect's name, so it throws when there is no registry.
EffectManager::Define& EffectManager::findDefine(const EffectBase& effect) const
{
    return findDefine(std::wstring(effect.name));
}

// Compares addresses, so two effects of the same type stay distinct. An effect that is not in the
// list gives list.size(), which callers must rule out before indexing.
std::size_t EffectManager::findPosition(const EffectBase& effect) const
{
    auto found = std::find_if(list.begin(), list.end(),
                              [&effect](const std::shared_ptr<EffectBase>& item) { return item.get() == &effect; });
    return std::size_t(found - list.begin());
}

// Returns the index where the effect now stands: 0 for an input or control effect, 1 for an
// output, the last index for a filter.
std::size_t EffectManager::setEffectByDefine(Define& define)
{
    switch (define.getKind()) {
    case Input:
        return setInputEffect(define);
    case Output:
        return setOutputEffect(define);
    case Filter:
        return setFilterEffect(define);
    case Control:
        return setControlEffect(define);
    default:
        throw System::makeException("Edit::EffectManager::setEffectByDefine", "invalid effect type.");
    }
}

std::size_t EffectManager::setInputEffect(Define& define)
{
    static const char* place = "Edit::EffectManager::setInputEffect";
    // An empty list receives the input and its output together, so on success it holds exactly two
    // effects.
    if (list.empty()) {
        controlObject = isControlObject(define);
        list.push_back(define.createEffect());
        try {
            setOutputEffect(*define.getOutputEffect());
        } catch (...) {
            // A refused placement leaves the list as it was.
            list.clear();
            controlObject = false;
            throw;
        }
        return 0;
    }
    const auto& first = list.front();
    if (first->kind != Input) {
        throw System::makeException(place, "different effect type.");
    }
    // The type is already in place, so the existing instance stays and keeps its item values.
    if (define.isDefineOf(*first)) {
        return 0;
    }
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (!Effect::fits(list[i]->media, first->filterMedia)) {
            throw System::makeException(place, "different filter effect type.");
        }
    }
    list.front() = define.createEffect();
    return 0;
}

std::size_t EffectManager::setOutputEffect(Define& define)
{
    static const char* place = "Edit::EffectManager::setOutputEffect";
    // An output needs an input ahead of it. For video the prototype may supply a default one; with
    // other media, or when there is none, an empty list is refused.
    if (list.empty()) {
        Define* input =
            define.getMedia() == Effect::EffectMedia::Video ? define.prototype->getDefaultInputEffect() : nullptr;
        if (input == nullptr) {
            throw System::makeException(place, "not exist input effect.");
        }
        list.push_back(input->createEffect());
    }
    const auto& first = list.front();
    if (first->kind != Input || !Effect::fits(define.getMedia(), first->filterMedia)) {
        throw System::makeException(place, "different effect type.");
    }
    // Index 1 is the output's slot: [input] becomes [input, output], and [input, filter] becomes
    // [input, output, filter]. An output of another type is replaced in place, while one of the
    // same type is kept.
    if (list.size() == 1) {
        list.push_back(define.createEffect());
    } else if (list[1]->kind != Output) {
        // An output that normalising dropped: the filters behind it stay.
        list.insert(list.begin() + 1, define.createEffect());
    } else if (!define.isDefineOf(*list[1])) {
        list[1] = define.createEffect();
    }
    return 1;
}

std::size_t EffectManager::setFilterEffect(Define& define)
{
    // An empty list has no first effect to check against, so any filter is accepted and becomes
    // the first.
    if (!list.empty() && !Effect::fits(define.getMedia(), list.front()->filterMedia)) {
        throw System::makeException("Edit::EffectManager::setFilterEffect", "different effect type.");
    }
    list.push_back(define.createEffect());
    return list.size() - 1;
}

std::size_t EffectManager::setControlEffect(Define& define)
{
    // Only a control effect whose filterMedia is None can give way to another. A list that starts
    // with an input or a filter is refused.
    if (!list.empty()) {
        const auto& first = list.front();
        if (first->kind != Control || first->filterMedia != Effect::EffectMedia::None) {
            throw System::makeException("Edit::EffectManager::setControlEffect", "can not change control effect.");
        }
    }
    // Created before the list is cleared, so a throw from createEffect leaves the old effects in
    // place.
    auto effect = define.createEffect();
    list.clear();
    controlObject = isControlObject(define);
    list.push_back(std::move(effect));
    return 0;
}

// Drops effects that do not fit the object's media or the output's, then puts back a missing
// output. The first effect is never removed.
void EffectManager::normalizeEffects()
{
    if (list.empty()) {
        return;
    }
    const std::uint8_t objectMedia = list.front()->filterMedia;
    // Read before anything is erased, because the output at index 1 may itself be dropped below.
    // Without an output, the object's media serves for both tests.
    const std::uint8_t outputMedia = list.size() > 1 && list[1]->kind == Output ? list[1]->media : objectMedia;
    auto fitsObject = [objectMedia, outputMedia](const std::shared_ptr<EffectBase>& effect) {
        return Effect::fits(objectMedia, effect->media) && Effect::fits(outputMedia, effect->media);
    };
    // Starting one past the front protects the first effect, and a single-element list simply
    // gives an empty range. The remaining effects keep their order.
    list.erase(std::remove_if(list.begin() + 1, list.end(),
                              [&fitsObject](const std::shared_ptr<EffectBase>& effect) { return !fitsObject(effect); }),
               list.end());
    if (list.front()->kind == Input && (list.size() < 2 || list[1]->kind != Output)) {
        setOutputEffect(*findDefine(std::wstring(list.front()->name)).getOutputEffect());
    }
}

// Looks at index 1 behind an input and at the front otherwise. The result is null when that place
// is empty or holds another type.
std::shared_ptr<Effect::MoveEffect> EffectManager::getMoveEffect() const
{
    if (list.empty()) {
        return nullptr;
    }
    if (list.front()->kind == Input) {
        return list.size() > 1 ? std::dynamic_pointer_cast<Effect::MoveEffect>(list[1]) : nullptr;
    }
    return std::dynamic_pointer_cast<Effect::MoveEffect>(list.front());
}

// Both neighbours must be filters, so a filter can't pass an input, output or control effect. A
// move that isn't possible is ignored without an error.
void EffectManager::moveEffectUp(const EffectBase& effect)
{
    const std::size_t i = findPosition(effect);
    if (i < list.size() && i > 0 && effect.kind == Filter && list[i - 1]->kind == Filter) {
        std::swap(list[i - 1], list[i]);
    }
}

void EffectManager::moveEffectDown(const EffectBase& effect)
{
    const std::size_t i = findPosition(effect);
    // This bound also rejects an effect that is not in the list, since its position is then
    // list.size().
    if (i + 1 < list.size() && effect.kind == Filter && list[i + 1]->kind == Filter) {
        std::swap(list[i], list[i + 1]);
    }
}

// Acts only on the last effect, and only if it is a filter. With filters one, two, three, moving
// three before one gives three, one, two.
void EffectManager::moveLastEffectBefore(const EffectBase& effect, const EffectBase& before)
{
    if (list.empty() || list.back().get() != &effect || effect.kind != Filter) {
        return;
    }
    // If the target is not met, the loop ends at the first non-filter, leaving the effect at the
    // head of that run of filters.
    for (std::size_t i = list.size() - 1; i > 0 && list[i - 1]->kind == Filter; --i) {
        std::swap(list[i - 1], list[i]);
        // After the swap, list[i] is the effect just passed, so a match means the moved one now
        // stands directly ahead of it.
        if (list[i].get() == &before) {
            break;
        }
    }
}

// Decided by name text within each kind, so a renamed type must be changed here too. Outputs and
// filters always give false.
bool EffectManager::isControlObject(Define& define)
{
    const std::wstring name = define.getName();
    switch (define.getKind()) {
    case Input:
        return name == L"画像合成(オブジェクト)";
    case Control:
        return name == L"グループ制御" || name == L"カメラ制御" || name == L"グループ制御(音声)" ||
               name == L"時間制御(オブジェクト)";
    default:
        return false;
    }
}

Effect::EffectItem* EffectManager::findEffectItem(const std::wstring& itemName, const std::wstring& effectName,
                                                  std::int32_t n) const
{
    for (const auto& effect : list) {
        if (effectName != effect->name) {
            continue;
        }
        for (Effect::EffectItem* item : effect->items) {
            // Items with a type code of 199 or more are passed over and do not count towards n.
            if (item->typeCode >= 199 || item->name != itemName) {
                continue;
            }
            // n counts matches from 0 across all effects of that name. If two such effects each
            // hold the item once, n = 1 finds the one in the second. Running out of matches gives
            // null.
            if (n == 0) {
                return item;
            }
            --n;
        }
    }
    return nullptr;
}

// Answers 1 to 3 for an input, 4 to 6 for the type named by FilterObjectName, 7 to 9 for other
// filters and 10 for other control effects.
std::int32_t EffectManager::getObjectType() const
{
    static const char* place = "Edit::EffectManager::getObjectType";
    if (list.empty()) {
        throw System::makeException(place, "not exist effect.");
    }
    const EffectBase& first = *list.front();
    // Adds 0 for video, 1 for audio and 2 for anything else, so an audio filter with base 7 gives
    // 8.
    auto byMedia = [](std::uint8_t media, std::int32_t video) {
        return media == Effect::EffectMedia::Video ? video : media == Effect::EffectMedia::Audio ? video + 1 : video + 2;
    };
    if (first.kind == Input) {
        const std::uint8_t output = list.size() > 1 ? list[1]->media : 0;
        if (output == Effect::EffectMedia::Video) {
            return 1;
        }
        if (output == Effect::EffectMedia::Audio || first.media == Effect::EffectMedia::Audio) {
            return 2;
        }
        return 3;
    }
    const auto* registry = service != nullptr ? service : System::Singleton<Effect::EffectService>::getInstance();
    // Must come before the checks on kind, which could otherwise claim this type first.
    if (isRegisteredType(registry, first, FilterObjectName)) {
        return byMedia((list.size() > 1 ? list[1] : list[0])->media, 4);
    }
    if (first.kind == Filter) {
        return byMedia(first.media, 7);
    }
    if (first.kind == Control) {
        return 10;
    }
    throw System::makeException(place, "illegal top effect.");
}

// The copies are new instances filled with the item data and both flags, so the two lists share no
// effect objects.
void EffectManager::copyTo(EffectManager& target) const
{
    std::vector<std::shared_ptr<EffectBase>> copies;
    copies.reserve(list.size());
    for (const auto& effect : list) {
        auto copy = findDefine(*effect).createEffect();
        copy->setItemData(*effect);
        copy->disable = effect->disable;
        copy->hide = effect->hide;
        copies.push_back(std::move(copy));
    }
    // Assigned only once every copy exists, so a throw in the loop leaves the target unchanged.
    // The target keeps its own service.
    target.list = std::move(copies);
    target.controlObject = controlObject;
}

// Gives one entry per number item, keyed by the item's address, so the keys are tied to the
// lifetime of these effects.
Effect::SectionValueMap EffectManager::getItemValuesAtFrame(LayerObjectManager&, const std::shared_ptr<Object>& object,
                                                            std::int32_t frame, bool interpolate) const
{
    const Render::SectionTime time = object->frame.getSectionTime(frame, frame);
    Effect::SectionValueMap values;
    for (const auto& effect : list) {
        for (Effect::EffectItem* item : effect->items) {
            if (!isNumberItem(*item)) {
                continue;
            }
            auto& number = Effect::EffectItem::to<Effect::EffectItemNumber>(*item);
            Effect::SectionValue entry;
            // With interpolation on, an item with a time curve gets a straight line between the
            // values at the two ends of the current section.
            if (number.movement->usesTimeCurve && interpolate) {
                const std::int32_t h = number.clampValueIndex(time.index);
                const std::int32_t l = number.clampValueIndex(time.index + 1);
                // Points are stored multiplied by scale: 1250 with a scale of 100 reads as 12.5.
                const double from = double(number.points[std::size_t(h)]) / number.scale;
                const double to = double(number.points[std::size_t(l)]) / number.scale;
                entry.value = from + time.time / time.length * (to - from);
            } else {
                // Items that move over the whole object see it as one section.
                const Render::SectionTime own = number.getSectionTime(*object, frame);
                entry.value = number.getValueFor(*object, own);
                if (number.movement->usesTimeCurve) {
                    entry.index = number.movement->getSectionIndex(number, own);
                }
            }
            values[item] = entry;
        }
    }
    return values;
}

Effect::SectionValueMap EffectManager::getItemPointValues(const Object& object, std::int32_t point,
                                                          const Object* other) const
{
    // Counts the inner boundaries: 2 offsets mean 3 sections and points 0 to 3.
    const auto sectionPoints = std::int64_t(object.frame.sectionOffsets.size());
    Effect::SectionValueMap values;
    for (std::size_t e = 0; e < list.size(); ++e) {
        const auto& items = list[e]->items;
        for (std::size_t j = 0; j < items.size(); ++j) {
            if (!isNumberItem(*items[j])) {
                continue;
            }
            const auto& number = Effect::EffectItem::to<Effect::EffectItemNumber>(*items[j]);
            const auto count = std::int64_t(number.points.size());
            if (count == 0) {
                continue;
            }
            std::int64_t index = 0;
            // With 2 offsets, an item with 4 values uses index 2 for point 2. An item with only 2
            // values uses index 0 for points 1 and 2, and index 1 from point 3 on.
            if (count >= 2 && point > 0) {
                if (point >= sectionPoints + 1) {
                    index = count - 1;
                } else if (count == sectionPoints + 2) {
                    index = point;
                }
            }
            index = std::clamp<std::int64_t>(index, 0, count - 1);
            const Effect::EffectItem* key = items[j];
            // Values still come from this list, but the keys are the items at the same positions
            // in the other object. Positions without a number item there are skipped.
            if (other != nullptr) {
                const auto& otherList = other->effects.list;
                if (e >= otherList.size() || j >= otherList[e]->items.size() ||
                    !isNumberItem(*otherList[e]->items[j])) {
                    continue;
                }
                key = otherList[e]->items[j];
            }
            values[key] = {double(number.points[std::size_t(index)]) / number.scale, -1};
        }
    }
    return values;
}

std::int32_t EffectManager::getLayerRangeValue() const
{
    // An empty list has no first effect to ask, so it counts as 0.
    if (list.empty()) {
        return 0;
    }
    return list.front()->getLayerRange().value;
}

}  // namespace Edit
