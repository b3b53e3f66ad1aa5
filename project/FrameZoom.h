#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace Edit {

// The timeline scale in pixels per 10000 frames, with a normaliser applied
// whenever a value is set.
class FrameZoom {
public:
    using Normaliser = std::function<void(std::int32_t&)>;
    static constexpr std::array<std::int32_t, 27> Steps = {
        20, 30, 40, 50, 75, 100, 150, 200, 300, 400, 500, 750, 1000, 1500,
        2000, 3000, 4000, 5000, 7500, 10000, 15000, 20000, 30000, 40000, 50000, 75000, 100000};
    static constexpr std::int32_t MinValue = 20;
    static constexpr std::int32_t MaxValue = 100000;

    explicit FrameZoom(std::int32_t value = 10000);

    // The scene's normaliser: clamps to MinValue … MaxValue.
    static void clampValue(std::int32_t& value);

    void setUpdateFunction(Normaliser normaliser);
    void setValue(std::int32_t value);
    std::int32_t getValue() const;
    // Position of the first step ≥ the value; 27 above the last.
    std::size_t getZoomIndex() const;
    // A value between two steps counts as the lower one.
    FrameZoom getStepZoom(std::int32_t steps) const;

private:
    std::int32_t value_;
    Normaliser normaliser_;
};

}  // namespace Edit
