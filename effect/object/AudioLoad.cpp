/*
 * Supplies an object's sound from a media file and keeps its settings in step with that file.
 * Reading, preloading and waveform lookup use the same file path and played track, so all three
 * refer to the same sound. Edits arrive in onEffectEvent, which refreshes the media information or
 * fits the object's length, and updateItemVisibility derives the track row from the track count.
 */
#include "core/WorkerThread.h"
#include "effect/object/AudioLoad.h"

#include "effect/EffectEvent.h"
#include "effect/OperationTable.h"
#include "effect/object/MediaInputFetch.h"
#include "media/AudioBuffer.h"
#include "media/WaveformBuffer.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"
#include "render/WaveformCache.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputAudio", true}, {"preInputAudio", true}, {"getDisplayName", true}, {"getInputMovieEffect", true},
    {"getWaveform", true}, {"getWaveformPosition", true}, {"onEffectEvent", true}, {"acceptsFileExtension", true},
    {"updateItemVisibility", true}, {"setupEffectSetting", true}
};
constexpr OperationTable kOperations{"Effect::AudioLoad", kRows, &InputMovieEffect::operationTable};

}  // namespace

AudioLoad::AudioLoad() : EffectBase(L"音声ファイル", EffectKind::Input, EffectMedia::Audio)
{
    declareOperations(kOperations);
    file.filter = InputMovieEffect::inputFilter(L"AudioFile");
    // The items can be handed over here because members are constructed before the constructor
    // body runs.
    initialize(2, position, speed, file, track, loop);
}

AudioLoad::~AudioLoad() = default;

std::unique_ptr<Media::AudioBuffer> AudioLoad::inputAudio(Render::RenderAudioTargetObject& context)
{
    return MediaInputFetch::readAudio(*this, file.path, MediaInputFetch::playedTrack(*this, &track), context);
}

void AudioLoad::preInputAudio(Render::RenderAudioTargetObject& context)
{
    MediaInputFetch::preLoadAudio(*this, file.path, MediaInputFetch::playedTrack(*this, &track), context);
}

std::wstring AudioLoad::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

InputMovieEffect* AudioLoad::getInputMovieEffect()
{
    return this;
}

std::shared_ptr<Media::WaveformBuffer> AudioLoad::getWaveform(Render::RenderVideoTargetObject&)
{
    auto* cache = MediaInputFetch::waveformCache();
    // The order matters: updateMediaInfo is not called without a path or a cache. Null means there
    // is no waveform to show.
    if (file.path.empty() || cache == nullptr || !updateMediaInfo()) {
        return nullptr;
    }
    return cache->getWaveform(file.path, MediaInputFetch::playedTrack(*this, &track));
}

double AudioLoad::getWaveformPosition(Render::RenderVideoTargetObject& context)
{
    return getAudioTime(context) * 128.0;
}

bool AudioLoad::onEffectEvent(EffectEvent& event)
{
    switch (event.kind) {
    case 1: {
        const auto* item = static_cast<const EffectItem*>(event.argument.pointer);
        if (item == &speed) {
            return fitObjectLengthToSpeed(event);
        }
        if (item == &track) {
            infoGeneration = 0;
            return !file.path.empty() && updateMediaInfo();
        }
        // Items other than speed and track end up here. Rows are marked even when onFileChanged
        // fails, but the length is fitted only when it succeeds.
        MediaInputFetch::markRowsChanged(event);
        // A file that does not open for sound is cleared and the footer says so.
        return onFileChanged() && fitObjectLength(event);
    }
    default:
        return onFileEvent(event).value_or(false);
    }
}

bool AudioLoad::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    // Only the first path is judged; an empty list is refused before front() could read it.
    return !paths.empty() && InputMovieEffect::acceptsCategory(L"AudioFile", paths.front());
}

void AudioLoad::updateItemVisibility()
{
    const bool several = updateMediaInfo() && trackCount > 1;
    // Track numbers start at 0, so 3 tracks give a maximum of 2. With one track, or when
    // updateMediaInfo fails, the maximum is 0 and the row is hidden.
    track.maximum = several ? trackCount - 1 : 0;
    track.hasRow = several;
}

std::shared_ptr<EffectBase> AudioLoad::create()
{
    return std::make_shared<AudioLoad>();
}

void AudioLoad::setupEffectSetting(Component::EffectSetting& block)
{
    enableFileRowHover(*this, block);
}

}  // namespace Effect
