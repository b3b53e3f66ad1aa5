#include "effect/object/WaveImageInput.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", false}, {"preInputVideo", false}, {"getDisplayName", true}, {"getInputMovieEffect", true},
    {"onEffectEvent", false}, {"acceptsFileExtension", false}, {"setupEffectSetting", false}, {"showPresetMenu", false}
};
constexpr OperationTable kOperations{"Effect::WaveImageInput", kRows, &InputMovieEffect::operationTable};

}  // namespace

WaveImageInput::WaveImageInput()
    : EffectBase(L"音声波形表示", EffectKind::Input, EffectMedia::Video, L"カスタムオブジェクト")
{
    declareOperations(kOperations);
    initialize(2, position, speed, &file, nullptr);
}

WaveImageInput::~WaveImageInput() = default;

std::wstring WaveImageInput::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

InputMovieEffect* WaveImageInput::getInputMovieEffect()
{
    return this;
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
    kOperations.raise("showPresetMenu");
}

std::shared_ptr<EffectBase> WaveImageInput::create()
{
    return std::make_shared<WaveImageInput>();
}

}  // namespace Effect
