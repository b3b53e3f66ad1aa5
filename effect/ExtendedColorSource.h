#pragma once

#include "core/ColorF.h"

namespace Effect {

// The colour an extended-colour effect ("拡張色設定") gives to the colour item
// of the same rank in an effect before it. The filter implements it.
class ExtendedColorSource {
public:
    virtual ~ExtendedColorSource() = default;
    virtual Media::ColorF getExtendedColor() const = 0;
};

}  // namespace Effect
