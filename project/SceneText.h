#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Edit {

struct SceneView;

// "%f": six decimals, whatever the user's locale.
std::string formatFixed(double value);

// Decimal integers joined by ","; an empty list is the empty text.
std::wstring formatIntList(const std::vector<std::int32_t>& list);
// Replaces the list with the leading parts that are numbers.
void parseIntList(std::vector<std::int32_t>& list, const std::wstring& text);

// The camera view's position and target as six "%f" numbers, or the empty
// text while both are at their defaults.
std::string formatCameraView(const SceneView& view);
// Only a text of exactly six parts is taken, up to the first part that is not
// a number; never raises.
void parseCameraView(SceneView& view, const std::string& text);

}  // namespace Edit
