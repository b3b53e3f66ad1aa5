#pragma once

#include <cstdint>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// The timeline's tempo grid: beats per minute, beats per bar and the grid's offset in seconds.
class GridTempDialog final : public DialogTemplate {
public:
    struct Values {
        float beatsPerMinute;
        std::int32_t beatsPerBar;
        float offsetSeconds;
    };

    GridTempDialog();
    // Read, and on OK written.
    bool show(Values& values);
};

}  // namespace Dialog
