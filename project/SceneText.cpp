/*
 * Turns integer lists and the camera view into comma-joined text and back. The camera's two
 * functions share one order, position x, y, z and then target x, y, z. The parsers don't throw on
 * a part that fails to read: they stop there and keep what they have taken so far.
 */
#include "project/SceneText.h"

#include <charconv>

#include "core/IniFile.h"
#include "core/Text.h"
#include "project/SceneView.h"

namespace Edit {

std::string formatFixed(double value)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters, so the result code needs no check.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

std::wstring formatIntList(const std::vector<std::int32_t>& list)
{
    std::wstring text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
            text += L',';
        }
        text += std::to_wstring(list[i]);
    }
    return text;
}

void parseIntList(std::vector<std::int32_t>& list, const std::wstring& text)
{
    list.clear();
    if (text.empty()) {
        return;
    }
    for (const std::string& part : System::split(System::wideToUtf8(text), ',')) {
        int value = 0;
        if (!System::IniFile::readInt(part, value)) {
            return;
        }
        list.push_back(value);
    }
}

namespace {

constexpr float DefaultCamera[6] = {0.0f, 0.0f, -1024.0f, 0.0f, 0.0f, 0.0f};

// Maps the flat index to the two arrays: 0 to 2 are the position, 3 to 5 the target, so 4 gives
// cameraTarget[1]. The fourth component of either array is never reached.
float* cameraValue(SceneView& view, int index)
{
    return index < 3 ? &view.cameraPosition[std::size_t(index)] : &view.cameraTarget[std::size_t(index - 3)];
}

}  // namespace

std::string formatCameraView(const SceneView& view)
{
    const float values[6] = {view.cameraPosition[0], view.cameraPosition[1], view.cameraPosition[2],
                             view.cameraTarget[0],   view.cameraTarget[1],   view.cameraTarget[2]};
    bool atDefault = true;
    for (int i = 0; i < 6; ++i) {
        // One differing component is enough to write all six.
        atDefault = atDefault && values[i] == DefaultCamera[i];
    }
    if (atDefault) {
        return std::string();
    }
    std::string text;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            text += ',';
        }
        text += formatFixed(values[i]);
    }
    return text;
}

void parseCameraView(SceneView& view, const std::string& text)
{
    const std::vector<std::string> parts = System::split(text, ',');
    if (parts.size() != 6) {
        return;
    }
    // Values are stored as they are read: a bad fourth part leaves the new position with the old
    // target.
    for (int i = 0; i < 6; ++i) {
        float value = 0.0f;
        if (!System::IniFile::readFloat(parts[std::size_t(i)], value)) {
            return;
        }
        *cameraValue(view, i) = value;
    }
}

}  // namespace Edit
