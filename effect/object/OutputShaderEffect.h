#pragma once

#include "core/SelectList.h"

namespace Effect {

// The drawing part shared by the effects that put an object's picture into a
// frame. The draws themselves come with the render pipeline.
class OutputShaderEffect {
public:
    virtual ~OutputShaderEffect();

    // The "合成モード" values 0 to 12; scripts also set 20 to 23 and 30.
    static const System::SelectList& getBlendList();
};

}  // namespace Effect
