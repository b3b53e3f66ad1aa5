#pragma once

#include <cstdint>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// The level meter's red and yellow thresholds in dB, each -60 … 0.
class LevelMeterDialog final : public DialogTemplate {
public:
    LevelMeterDialog();
    // Read, and on OK written.
    bool show(std::int32_t& red, std::int32_t& yellow);
};

}  // namespace Dialog
