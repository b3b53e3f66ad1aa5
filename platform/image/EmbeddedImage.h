#pragma once

#include <cstdint>
#include <vector>

namespace Platform::Image {

// The encoded bytes of the picture compiled into the program under an id; false when there is none.
bool readEmbeddedImage(int id, std::vector<std::uint8_t>& bytes);

}  // namespace Platform::Image
