#pragma once

#include <array>

namespace Component {

// A handle on the colour setting panel's two colours, as its undo record keeps
// them; the panel makes a new one for every record.
class ColorSetting {
public:
    using Color = std::array<float, 4>;

    virtual ~ColorSetting() = default;
    virtual Color getCurrentColor() const = 0;
    virtual Color getPreviousColor() const = 0;
    virtual void setColors(const Color& current, const Color& previous) = 0;
};

}  // namespace Component
