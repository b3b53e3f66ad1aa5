/*
 * Lets colour items of one effect take their value from separate effects placed behind it. The
 * effect itself leaves the image alone; the work is in resolveColor, which finds the item's owner
 * in the object's effect list, ranks the item among the owner's colour items and walks the run of
 * these effects that follows. getColor then evaluates the three animated channels at the context's
 * time.
 */
#include "effect/filter/ExpandedColorFilter.h"

#include "effect/ObjectEffectList.h"
#include "effect/OperationTable.h"
#include "effect/item/EffectItemColor.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

#include <algorithm>
#include <cmath>

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"getColor", true}};
constexpr OperationTable kOperations{"Effect::ExpandedColorFilter", kRows};

// The clamp comes before the narrowing, since a bare cast would wrap 256 round to 0.
std::uint8_t toByte(double value)
{
    // lround rounds halves away from zero.
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

bool isColorItem(const EffectItem& item)
{
    return item.typeCode == EffectItemType::Color || item.typeCode == EffectItemType::ColorOptional;
}

// The flag is tested first and spares most effects the string comparison; the name then settles
// which effect it is.
bool isExpandedColor(const EffectBase& effect)
{
    return effect.extendedColor && std::wstring(effect.name) == L"拡張色設定";
}

}  // namespace

ExpandedColorFilter::ExpandedColorFilter()
    : EffectBase(L"拡張色設定", EffectKind::Filter, EffectMedia::Video, L"色調整")
{
    declareOperations(kOperations);
    filterObject = true;
    extendedColor = true;
}

ExpandedColorFilter::~ExpandedColorFilter() = default;

std::shared_ptr<EffectBase> ExpandedColorFilter::create()
{
    return std::make_shared<ExpandedColorFilter>();
}

std::unique_ptr<Media::ResourceBuffer> ExpandedColorFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                        std::unique_ptr<Media::ResourceBuffer>&& image)
{
    return std::move(image);
}

Media::RGB8 ExpandedColorFilter::getColor(const Render::RenderVideoTargetObject& context) const
{
    return Media::RGB8{toByte(red.getValue(context)), toByte(green.getValue(context)), toByte(blue.getValue(context))};
}

// The item's own colour is the fallback at each step: no object in the context, no owner found, or
// a run too short for the item's rank.
Media::RGB8 ExpandedColorFilter::resolveColor(const Render::RenderVideoTargetObject& context,
                                             const EffectItemColor& item)
{
    const Media::RGB8 own{item.red, item.green, item.blue};
    if (!context.object) {
        return own;
    }
    const auto& effects = objectEffects(*context.object);
    // Items are matched by address, so the item passed in must be the member of the effect itself
    // and not a copy.
    const auto owner = std::find_if(effects.begin(), effects.end(), [&](const auto& effect) {
        return std::find(effect->items.begin(), effect->items.end(), &item) != effect->items.end();
    });
    if (owner == effects.end()) {
        return own;
    }
    const auto before = std::find(owner->get()->items.begin(), owner->get()->items.end(), &item);
    // Other kinds of items in between do not count: a colour item with one colour item and three
    // numbers before it has rank 1.
    const auto rank = std::count_if(owner->get()->items.begin(), before,
                                    [](const EffectItem* other) { return isColorItem(*other); });
    // An input's output effect stands directly behind it.
    auto next = static_cast<std::size_t>(owner - effects.begin()) + ((*owner)->kind == EffectKind::Input ? 2 : 1);
    // For a filter at index 3 the run starts at 4, so an item of rank 1 takes the effect at 5,
    // provided 4 and 5 both belong to the run. Any other effect in between ends it. For an input
    // at index 0 the run starts at 2.
    for (std::ptrdiff_t counted = 0; next < effects.size() && isExpandedColor(*effects[next]); ++next, ++counted) {
        if (counted == rank) {
            // The test above goes by flag and name, not by class, so the cast can still give null.
            const auto* source = dynamic_cast<const ExpandedColorFilter*>(effects[next].get());
            return source != nullptr ? source->getColor(context) : own;
        }
    }
    return own;
}

}  // namespace Effect
