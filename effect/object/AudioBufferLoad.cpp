/*
 * Hands the audio block's running mix to an object as its input sound, and can empty the mix
 * afterwards. Without a mix block there is no sound.
 */
#include "effect/object/AudioBufferLoad.h"

#include "effect/OperationTable.h"
#include "media/AudioBuffer.h"
#include "render/RenderAudioTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"inputAudio", true}};
constexpr OperationTable kOperations{"Effect::AudioBufferLoad", kRows};

}  // namespace

AudioBufferLoad::AudioBufferLoad() : EffectBase(L"オーディオバッファ", EffectKind::Input, EffectMedia::Audio)
{
    declareOperations(kOperations);
}

AudioBufferLoad::~AudioBufferLoad() = default;

std::unique_ptr<Media::AudioBuffer> AudioBufferLoad::inputAudio(Render::RenderAudioTargetObject& context)
{
    if (context.mixBlock == nullptr) {
        return nullptr;
    }
    // Cloned before the clear, because clearing first would hand back silence. With clearBuffer
    // off, the same sound stays in the mix as well as in the returned copy.
    std::unique_ptr<Media::AudioBuffer> block = context.mixBlock->clone();
    if (clearBuffer.value) {
        context.mixBlock->clear();
    }
    return block;
}

std::shared_ptr<EffectBase> AudioBufferLoad::create()
{
    return std::make_shared<AudioBufferLoad>();
}

}  // namespace Effect
