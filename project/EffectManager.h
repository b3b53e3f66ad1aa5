#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "project/EffectCatalog.h"

namespace Effect {
class EffectBase;
}

namespace Edit {

// An object's ordered effect list and the rules of what may stand in it.
class EffectManager {
public:
    explicit EffectManager(EffectCatalog* service = EffectCatalog::getInstance());

    // The number of layers the first effect of a control object acts on,
    // 0 meaning every following layer.
    std::int32_t getLayerRangeValue() const;

    EffectCatalog* service;
    bool controlObject = false;
    std::vector<std::shared_ptr<Effect::EffectBase>> list;
};

}  // namespace Edit
