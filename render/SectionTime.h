#pragma once

#include <cstdint>

namespace Edit {
class Object;
}

namespace Render {

// Where an object stands at one time: its section, the time and length of that
// section in frames, and the progress through the whole object. The object's
// frame section (Edit::ObjectFrameSection) computes it.
struct SectionTime {
    std::int32_t index = 0;
    std::int32_t count = 1;
    double time = 0.0;
    std::int32_t length = 1;
    double progress = 0.0;

    // The section is picked by the integer frame, the times by the exact position.
    static void update(SectionTime& record, const Edit::Object& object, std::int32_t frame, double position);
};

}  // namespace Render
