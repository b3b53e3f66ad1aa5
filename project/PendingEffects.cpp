// Temporary until the effect base lands: the effect-dependent bodies.
#include "core/Exception.h"
#include "project/EffectManager.h"
#include "project/Object.h"

namespace Edit {

// The member named outside the parentheses is set from the parameter of the same name inside them.
EffectManager::EffectManager(EffectCatalog* service) : service(service)
{
}

std::int32_t EffectManager::getLayerRangeValue() const
{
    throw System::makeException("Edit::EffectManager::getLayerRangeValue", "not implement.");
}

std::shared_ptr<Effect::EffectBase> Object::addEffect(const std::wstring&, const std::shared_ptr<Effect::EffectBase>&)
{
    throw System::makeException("Edit::Object::addEffect", "not implement.");
}

}  // namespace Edit
