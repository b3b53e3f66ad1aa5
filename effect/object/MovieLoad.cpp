/*
 * Feeds pictures, sound and waveforms of a movie file to the renderers, and keeps the effect's
 * settings in step with the file. The input methods refresh the media info, pick the played track
 * and ask the shared caches, while the pre-input methods request the same data ahead of time.
 * onEffectEvent reacts to changed items and dropped files, and afterwards updates withAudio from
 * the stored info. The YUV choice made in the popup menu reaches picture conversion through
 * yuvOption and is also part of the key under which sub-frames share a picture.
 */
#include "core/WorkerThread.h"
#include "effect/object/MovieLoad.h"

#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/OperationTable.h"
#include "effect/object/MediaCacheGeneration.h"
#include "effect/object/MediaInputFetch.h"
#include "effect/object/ObjectEventEdit.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/WaveformBuffer.h"
#include "media/YUVformat.h"
#include "render/ImageCache.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"
#include "render/SubFramePictures.h"
#include "render/WaveformCache.h"

#include <algorithm>

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", true}, {"preInputVideo", true}, {"inputAudio", true}, {"preInputAudio", true},
    {"getDisplayName", true}, {"getAudioTrackInfo", true}, {"getSourceSize", true}, {"getInputMovieEffect", true},
    {"getWaveform", true}, {"getWaveformPosition", true}, {"onEffectEvent", true}, {"acceptsFileExtension", true},
    {"updateItemVisibility", true}, {"setupEffectSetting", true}
};
constexpr OperationTable kOperations{"Effect::MovieLoad", kRows, &InputMovieEffect::operationTable};

// A missing hook and an empty path both give no info, so callers have a single failure case to
// test.
std::optional<InputFileInfo> readFile(const std::wstring& path, int stream)
{
    const auto& read = effectHooks().getInputFile;
    return read && !path.empty() ? read(path, stream) : std::nullopt;
}

}  // namespace

MovieLoad::MovieLoad() : EffectBase(L"動画ファイル", EffectKind::Input, EffectMedia::VideoAudio)
{
    declareOperations(kOperations);
    file.filter = InputMovieEffect::inputFilter(L"VideoFile");
    initialize(1, position, speed, file, track, loop);
}

MovieLoad::~MovieLoad() = default;

Media::YuvConvertOption MovieLoad::yuvOption() const
{
    return Media::YuvConvertOption{yuv.colorSpace, yuv.colorRange};
}

std::unique_ptr<Media::ResourceBuffer> MovieLoad::inputVideo(Render::RenderVideoTargetObject& context)
{
    auto* cache = MediaInputFetch::imageCache();
    // The info has to be current before the track and the video time are worked out; a failure
    // here means no picture.
    if (file.path.empty() || cache == nullptr || !updateMediaInfo()) {
        return nullptr;
    }
    const auto image =
        cache->getMovieFrame(file.path, MediaInputFetch::playedTrack(*this, &track), getVideoTime(context));
    if (!image) {
        return nullptr;
    }
    // The "YUV" choice reaches the conversion of a YUY2 or ZR48 frame.
    const Media::YuvConvertOption option = yuvOption();
    Render::SubFramePictures* shared = Render::SubFramePictures::of(context);
    // Without a shared store the picture is converted directly on each call.
    if (shared == nullptr) {
        return Media::ResourceBuffer::makeUnique(image.get(), option);
    }
    // Sub-frames of one frame that show the same decoded frame upload it once.
    Render::SubFramePictures::Key key{this, image,
                                      (std::int64_t{option.colorSpace} << 32) | std::uint32_t(option.fullRange)};
    // The key puts the colour space in the upper 32 bits and the range in the lower, so space 2
    // with full range 1 gives 8589934593. The unsigned cast keeps the range from spreading into
    // the upper half. A changed YUV choice therefore does not pick up a picture converted with the
    // old one.
    if (auto kept = shared->take(key)) {
        return kept;
    }
    auto picture = Media::ResourceBuffer::makeUnique(image.get(), option);
    // Only a successful conversion is recorded. The store receives a reference, and the caller
    // gets the unique pointer.
    if (picture) {
        shared->made(std::move(key), *picture);
    }
    return picture;
}

// Uses the same path, track and time as inputVideo; if the two drift apart, the frame loaded early
// is not the one asked for later.
void MovieLoad::preInputVideo(Render::RenderVideoTargetObject& context)
{
    auto* cache = MediaInputFetch::imageCache();
    if (file.path.empty() || cache == nullptr || !updateMediaInfo()) {
        return;
    }
    cache->preLoadMovieFrame(file.path, MediaInputFetch::playedTrack(*this, &track), getVideoTime(context));
}

std::unique_ptr<Media::AudioBuffer> MovieLoad::inputAudio(Render::RenderAudioTargetObject& context)
{
    return MediaInputFetch::readAudio(*this, file.path, MediaInputFetch::playedTrack(*this, &track), context);
}

void MovieLoad::preInputAudio(Render::RenderAudioTargetObject& context)
{
    MediaInputFetch::preLoadAudio(*this, file.path, MediaInputFetch::playedTrack(*this, &track), context);
}

std::wstring MovieLoad::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

// Query 0 returns the withAudio value and query 1 the number of audio tracks; other queries give
// 0. A file with audio but a reported count of 0 still counts as one track.
std::int32_t MovieLoad::getAudioTrackInfo(std::int32_t query)
{
    if (query == 0) {
        return withAudio.value;
    }
    if (query == 1) {
        const auto info = readFile(file.path, InputStream::Video);
        return info && info->audio ? std::max(info->audioTrackCount, 1) : 0;
    }
    return 0;
}

// Packs the height into the upper 16 bits and the width into the lower: 1920 by 1080 becomes
// 0x04380780. Zero means there is no readable video.
std::uint32_t MovieLoad::getSourceSize()
{
    const auto info = readFile(file.path, InputStream::Video);
    if (!info || !info->video) {
        return 0;
    }
    return (static_cast<std::uint32_t>(info->height) << 16) | static_cast<std::uint32_t>(info->width & 0xFFFF);
}

InputMovieEffect* MovieLoad::getInputMovieEffect()
{
    return this;
}

std::shared_ptr<Media::WaveformBuffer> MovieLoad::getWaveform(Render::RenderVideoTargetObject&)
{
    auto* cache = MediaInputFetch::waveformCache();
    // hasAudio is tested last because it is meaningful only after updateMediaInfo has succeeded.
    if (file.path.empty() || cache == nullptr || !updateMediaInfo() || hasAudio == 0) {
        return nullptr;
    }
    return cache->getWaveform(file.path, MediaInputFetch::playedTrack(*this, &track));
}

double MovieLoad::getWaveformPosition(Render::RenderVideoTargetObject& context)
{
    // Waveform positions run at 128 per unit of audio time, so 2.5 becomes 320.
    return getAudioTime(context) * 128.0;
}

// Cases that break go on to refresh withAudio below, while cases that return directly leave it
// alone. Case 1 is a changed item, told apart by its address: speed, track, or anything else,
// which is handled as a change of file.
bool MovieLoad::onEffectEvent(EffectEvent& event)
{
    bool result = false;
    switch (event.kind) {
    case 1: {
        const auto* item = static_cast<const EffectItem*>(event.argument.pointer);
        if (item == &speed) {
            result = fitObjectLengthToSpeed(event);
        } else if (item == &track) {
            // Cleared before updateMediaInfo so that info kept for the previous track does not
            // count as current.
            infoGeneration = 0;
            result = !file.path.empty() && updateMediaInfo();
        } else {
            MediaInputFetch::markRowsChanged(event);
            // The object's length is fitted only when onFileChanged succeeds.
            result = onFileChanged() && fitObjectLength(event);
        }
        break;
    }
    case 2:
        result = adoptDroppedFile(event);
        break;
    case 3:
    case 4:
    case 5:
        return onObjectRangeChanged(event);
    case 6:
        infoGeneration = 0;
        updateMediaInfo();
        track.value = event.argument.integer;
        return true;
    case 100:
        showMediaInfo();
        return true;
    default:
        return false;
    }
    // Info from an older cache generation does not count, so withAudio falls to 0 until the info
    // has been read again.
    withAudio.value = infoGeneration == MediaCacheGeneration::current() && hasAudio != 0 && !file.path.empty() ? 1 : 0;
    return result;
}

bool MovieLoad::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    // Only the first path decides, even when several files are given.
    return !paths.empty() && InputMovieEffect::acceptsCategory(L"VideoFile", paths.front());
}

void MovieLoad::updateItemVisibility()
{
    // trackCount is used only if the info could be read. Tracks count from zero: 3 tracks give a
    // maximum of 2 and a visible row, while a single track gives 0 and hides the row.
    const bool several = updateMediaInfo() && trackCount > 1;
    track.maximum = several ? trackCount - 1 : 0;
    track.hasRow = several;
}

// Colour space 0 is the automatic entry and value i stands for the name at i - 1, so two names
// give the values 0, 1 and 2. Each command passes both settings on, taking the one it does not
// change from the time the menu was built.
std::vector<PopupMenuEntry> MovieLoad::yuvMenuEntries(const std::vector<std::wstring>& colorSpaces,
                                                      std::function<void(std::int32_t, std::int32_t)> choose) const
{
    PopupMenuEntry space;
    space.caption = L"YUV色空間";
    for (std::size_t i = 0; i <= colorSpaces.size(); ++i) {
        PopupMenuEntry entry;
        const auto value = static_cast<std::int32_t>(i);
        entry.caption = i == 0 ? std::wstring(L"自動") : colorSpaces[i - 1];
        entry.radio = true;
        entry.checked = yuv.colorSpace == value;
        entry.command = [choose, value, range = yuv.colorRange] { choose(value, range); };
        space.children.push_back(std::move(entry));
    }
    PopupMenuEntry range;
    range.caption = L"YUVレンジ";
    // The range cannot be chosen for ZR48 frames, so the submenu and its entries are disabled
    // together.
    range.enabled = isZR48 == 0;
    const wchar_t* const names[] = {L"Limited", L"Full"};
    for (std::int32_t value = 0; value < 2; ++value) {
        PopupMenuEntry entry;
        entry.caption = names[value];
        entry.radio = true;
        entry.checked = yuv.colorRange == value;
        entry.enabled = isZR48 == 0;
        entry.command = [choose, value, space = yuv.colorSpace] { choose(space, value); };
        range.children.push_back(std::move(entry));
    }
    return {std::move(space), std::move(range)};
}

void MovieLoad::showYuvMenu(const std::shared_ptr<EffectBase>& self)
{
    const auto& show = effectHooks().showPopupMenu;
    if (!show) {
        return;
    }
    std::vector<std::wstring> spaces;
    // The stored colour space is a position in this table plus one, so reordering the table would
    // change what existing choices mean.
    for (const auto& entry : Media::YUVformat::yuvToRgbTable()) {
        spaces.push_back(entry.name);
    }
    // The menu's commands may run after the effect is gone. A weak pointer avoids keeping it
    // alive, and a failed lock makes the cast give null and the choice is dropped.
    std::weak_ptr<EffectBase> weak = self;
    show(yuvMenuEntries(spaces, [weak](std::int32_t space, std::int32_t range) {
        const auto effect = weak.lock();
        auto* movie = dynamic_cast<MovieLoad*>(effect.get());
        if (movie == nullptr) {
            return;
        }
        // The change goes through editEffect rather than straight into yuv. The raw movie pointer
        // is valid only while effect holds the object.
        ObjectEventEdit::editEffect(effect, [movie, space, range] {
            movie->yuv.colorSpace = space;
            movie->yuv.colorRange = range;
        });
    }));
}

std::shared_ptr<EffectBase> MovieLoad::create()
{
    return std::make_shared<MovieLoad>();
}

void MovieLoad::setupEffectSetting(Component::EffectSetting& block)
{
    enableFileRowHover(*this, block);
    // The colour space and range matter only to the frames the program converts itself.
    const auto& add = effectHooks().addRowButton;
    // The button appears only when the hook is set, the info is readable and the frames are YUY2
    // or ZR48.
    if (add && updateMediaInfo() && (isYUY2 != 0 || isZR48 != 0)) {
        // The callback works on the effect it is handed instead of capturing this, so it does not
        // depend on this instance still existing.
        add(block, file, L"YUVの設定", [](const std::shared_ptr<EffectBase>& self) {
            if (auto* movie = dynamic_cast<MovieLoad*>(self.get())) {
                movie->showYuvMenu(self);
            }
        });
    }
}

}  // namespace Effect
