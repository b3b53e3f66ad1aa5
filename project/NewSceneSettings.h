#pragma once

#include <cstdint>
#include <string>

namespace Edit {

// The "Edit" settings a new scene copies when it is constructed. The edit
// service owns them as configuration parameters and writes their current
// values here; until it does, these are the settings' defaults.
struct NewSceneSettings {
    std::int32_t projectWidth = 1920;
    std::int32_t projectHeight = 1080;
    std::int32_t projectVideoRate = 30;
    std::int32_t projectVideoScale = 1;
    std::int32_t projectAudioRate = 44100;
    float tempoBeatPerMinute = 120.0f;
    std::int32_t tempoBeatTime = 4;
    float tempoOffsetTime = 0.0f;
    std::int32_t gridWidth = 200;
    std::int32_t gridHeight = 200;
    std::wstring gridX = L"16,-16";
    std::wstring gridY = L"16,-16";
    float gridStep = 200.0f;
    float gridRange = 10000.0f;

    // The process-wide values, built on first use.
    static NewSceneSettings& current();
    // Test-only: back to the defaults.
    static void reset();
};

}  // namespace Edit
