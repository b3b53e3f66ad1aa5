#include "effect/object/WaveImageInput.h"

#include "effect/NotBuilt.h"

namespace Effect {

WaveImageInput::WaveImageInput()
    : EffectBase(L"音声波形表示", EffectKind::Input, EffectMedia::Video, L"カスタムオブジェクト")
{
    initialize(2, position, speed, &file, nullptr);
}

WaveImageInput::~WaveImageInput() = default;

std::unique_ptr<Media::ResourceBuffer> WaveImageInput::inputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::WaveImageInput::inputVideo");
}

void WaveImageInput::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::WaveImageInput::preInputVideo");
}

std::wstring WaveImageInput::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

InputMovieEffect* WaveImageInput::getInputMovieEffect()
{
    return this;
}

bool WaveImageInput::onEffectEvent(EffectEvent&)
{
    notBuilt("Effect::WaveImageInput::onEffectEvent");
}

bool WaveImageInput::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>&)
{
    notBuilt("Effect::WaveImageInput::acceptsFileExtension");
}

void WaveImageInput::setupEffectSetting(Component::EffectSetting&)
{
    notBuilt("Effect::WaveImageInput::setupEffectSetting");
}

const std::vector<WaveImageInput::Preset>& WaveImageInput::getPresets()
{
    static const std::vector<Preset> presets{
        {L"Type1", 0, 0, 0, 0, false, false},      {L"Type2", 200, 100, 50, 50, false, false},
        {L"Type3", 32, 40, 25, 25, true, false},   {L"Type4", 0, 0, 0, 0, true, false},
        {L"Type5", 40, 40, 80, 0, true, true},
    };
    return presets;
}

void WaveImageInput::showPresetMenu()
{
    notBuilt("Effect::WaveImageInput::showPresetMenu");
}

std::shared_ptr<EffectBase> WaveImageInput::create()
{
    return std::make_shared<WaveImageInput>();
}

}  // namespace Effect
