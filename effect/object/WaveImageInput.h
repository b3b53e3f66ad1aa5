#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemButton.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemCheckButton.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/object/InputMovieEffect.h"

#include <memory>
#include <vector>

namespace Media {
class AudioBuffer;
}

namespace Effect {

// "音声波形表示": the sound of a file, or of the scene itself, drawn as a waveform or a spectrum.
class WaveImageInput final : public EffectBase, public InputMovieEffect {
public:
    WaveImageInput();
    ~WaveImageInput() override;

    // The frame's sound drawn as a waveform or a spectrum; no samples give no image.
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override;
    // Asks the audio cache for the file's sound, or the audio worker for the scene's own.
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    std::wstring getDisplayName() override;
    InputMovieEffect* getInputMovieEffect() override;
    bool onEffectEvent(EffectEvent& event) override;
    // Files the input service opens for sound.
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    void setupEffectSetting(Component::EffectSetting& block) override;
    std::shared_ptr<EffectBase> create() override;
    // The three shaders and their constant buffer, once for the class.
    void createResource() override;
    void shareResource(EffectBase& prototype) override;

    // What the shaders receive: colour, output size, resolutions, fills and gain.
    struct Constants {
        float color[4];
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t resolutionX;
        std::uint32_t resolutionY;
        float fillX;
        float fillY;
        float gain;
        float padding;
    };
    static_assert(sizeof(Constants) == 48);
    // The constants of the waveform, or of the spectrum, at the context's time; textureWidth is
    // the width of the sample texture (the waveform's limit of the horizontal resolution).
    Constants makeConstants(const Render::RenderVideoTargetObject& context, bool forSpectrum,
                            std::uint32_t textureWidth) const;
    // Draws the values (samples or bands, at most 8000) into a new transparent image with the
    // waveform, spectrum or mirrored spectrum shader.
    enum class Shape { Waveform, Spectrum, MirroredSpectrum };
    std::unique_ptr<Media::ResourceBuffer> drawValues(Shape shape, const Constants& constants,
                                                      const std::vector<float>& values);
    // The picture of a block of sound.
    std::unique_ptr<Media::ResourceBuffer> drawSound(const Render::RenderVideoTargetObject& context,
                                                     const Media::AudioBuffer& sound);

    // One entry of the preset menu: the six drawing items it sets.
    struct Preset {
        const wchar_t* name;
        std::int32_t resolutionX;
        std::int32_t resolutionY;
        std::int32_t spaceX;
        std::int32_t spaceY;
        bool spectrum;
        bool mirror;
    };
    static const std::vector<Preset>& getPresets();
    // Writes the preset's six values in one undoable edit of the effect (self is its owner).
    static void applyPreset(const std::shared_ptr<EffectBase>& self, const Preset& preset);
    // The popup of "波形のプリセット" for the focused object's waveform input.
    static void showPresetMenu();

    EffectItemNumber width{items, L"横幅", 800.0, 10.0, 4000.0, 1.0};
    EffectItemNumber height{items, L"高さ", 400.0, 10.0, 4000.0, 1.0};
    EffectItemNumber position{items, L"再生位置", 0.0, 0.0, 20000.0, 0.001};
    EffectItemNumber speed{items, L"再生速度", 100.0, -2000.0, 2000.0, 0.01, EffectItemType::SpeedNumber};
    EffectItemNumber volume{items, L"音量", 100.0, 0.0, 1000.0, 0.01};
    // Empty: the scene's own sound. The input service's sound extensions come with the input service.
    EffectItemFile file{items, L"ファイル", L"", L""};
    EffectItemColor color{items, L"波形の色", 0xff, 0xff, 0xff};
    EffectItemButton presetButton{items, L"波形のプリセット", [] { showPresetMenu(); }, 0.0f, 1.0f / 3.0f};
    EffectItemCheckButton spectrum{items, L"スペクトラム表示", false, 1.0f / 3.0f, 2.0f / 3.0f};
    EffectItemCheckButton mirror{items, L"ミラー表示", false, 2.0f / 3.0f, 1.0f};
    // 0 is the full width or height, or no gap.
    EffectItemInteger resolutionX{items, L"横解像度", 0, 0, 4000, true, EffectItemType::Integer, L"---"};
    EffectItemInteger resolutionY{items, L"縦解像度", 0, 0, 4000, true, EffectItemType::Integer, L"---"};
    EffectItemInteger spaceX{items, L"横スペース", 0, 0, 100, true, EffectItemType::Integer, L"---"};
    EffectItemInteger spaceY{items, L"縦スペース", 0, 0, 100, true, EffectItemType::Integer, L"---"};

    struct Shaders;

private:
    std::shared_ptr<Shaders> shaders_;
};

}  // namespace Effect
