#include "render/AnchorList.h"

#include "render/AnchorItemParam.h"

namespace Anchor {

AnchorItem& AnchorList::add(AnchorItem item)
{
    items_.push_back(std::move(item));
    return items_.back();
}

AnchorItem& AnchorList::addPointType9(const std::shared_ptr<Edit::Object>& object,
                                      const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                      const Platform::Math::Vector4& local, const Platform::Math::Matrix& matrix,
                                      std::uint32_t flags)
{
    return addPoint(9, object, effect, index, local, matrix, flags);
}

AnchorItem& AnchorList::addPointType7(const std::shared_ptr<Edit::Object>& object,
                                      const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                      const Platform::Math::Vector4& local, const Platform::Math::Matrix& matrix,
                                      std::uint32_t flags)
{
    return addPoint(7, object, effect, index, local, matrix, flags);
}

AnchorItem& AnchorList::addPointType8(const std::shared_ptr<Edit::Object>& object,
                                      const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                      const Platform::Math::Vector4& local, const Platform::Math::Matrix& matrix,
                                      std::uint32_t flags)
{
    return addPoint(8, object, effect, index, local, matrix, flags);
}

AnchorItem& AnchorList::addPoint(std::int32_t kind, const std::shared_ptr<Edit::Object>& object,
                                 const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                 const Platform::Math::Vector4& local, const Platform::Math::Matrix& matrix,
                                 std::uint32_t flags)
{
    AnchorItem item;
    item.kind = kind;
    item.flags = flags;
    item.object = object;
    item.effect = effect;
    item.point = index;
    item.screen = Platform::Math::transform(local, matrix);
    return add(std::move(item));
}

AnchorItem& AnchorList::addPolyline(const std::shared_ptr<Effect::EffectBase>& effect,
                                    std::vector<Platform::Math::Vector4> points, bool coloured)
{
    AnchorItem item;
    item.kind = coloured ? 11 : 12;
    item.effect = effect;
    item.line = std::move(points);
    return add(std::move(item));
}

void AnchorList::clear()
{
    items_.clear();
}

}  // namespace Anchor
