/*
 * Maps the frames of an object to times in a media source and keeps the object's length and the
 * source's play range in step. initialize links it to the items of the effect that inherits it,
 * and updateMediaInfo fills the length and rates that the other calculations use. For playback,
 * getPlayTime gives a raw time, wrapLoop applies looping and reverse play, and getVideoTime or
 * getAudioTime limits the result. For editing, events lead to planRangeChange or getFitLength,
 * whose answers are written back to the items and the layer.
 */
#include "effect/object/InputMovieEffect.h"

#include "core/FormatDouble.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/object/MediaCacheGeneration.h"
#include "effect/object/ObjectEventEdit.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemTimeRangeNumber.h"
#include "effect/EffectService.h"
#include "effect/movement/MovementLookup.h"
#include "effect/OperationTable.h"
#include "effect/movement/MovementBase.h"
#include "project/FrameRatePreset.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/EditService.h"
#include "project/LayerObjectManager.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"
#include "core/FileName.h"
#include "effect/EffectEvent.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"

#include <mutex>
#include <set>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace Effect {

using namespace ObjectEventEdit;

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"updateMediaInfo", true}};

// The play range is recognised by the movement's name; an item without a movement has none.
bool isPlayRange(const EffectItemNumber& item)
{
    return item.movement != nullptr && std::wcscmp(item.movement->name, L"再生範囲") == 0;
}

bool isNoMove(const EffectItemNumber& item)
{
    return item.movement == nullptr || item.movement == MovementLookup::getNoMove();
}

// A time in seconds as the position item's first step at or after it. A step below falls in
// the frame before when the time is a frame's start (0.333 s is frame 9 at 30 fps, not 10).
// An exact step stays: the product of a time and the scale may miss it by a rounding error.
double stepAtOrAfter(const EffectItemNumber& item, double seconds)
{
    return std::ceil(seconds * item.scale - 1e-6) / item.scale;
}

const wchar_t* pixelFormatName(std::int32_t format)
{
    switch (format) {
    case 10:
        return L"RGBA64bit(WV64)";
    case 11:
        return L"RGBA64bit(KT64)";
    case 13:
        return L"ZR48";
    case 87:
        return L"RGB32bit";
    case 88:
        return L"RGB24bit";
    case 107:
        return L"YUY2";
    default:
        return L"";
    }
}

}  // namespace

const OperationTable InputMovieEffect::operationTable{"Effect::InputMovieEffect", kRows};

InputMovieEffect::~InputMovieEffect() = default;

// Only the first file item gets the hover; without the hook nothing happens.
void InputMovieEffect::enableFileRowHover(EffectBase& effect, Component::EffectSetting& block)
{
    const auto& hover = effectHooks().enableRowHover;
    if (!hover) {
        return;
    }
    for (EffectItem* item : effect.items) {
        if (item->typeCode == EffectItemType::File) {
            hover(block, *item);
            return;
        }
    }
}

double InputMovieEffect::toDisplayValue(double seconds)
{
    if (updateMediaInfo() && frameRate != 0.0) {
        // Shown frame numbers start at 1. At 30 fps, 0.334 s is round(10.02) + 1 = 11. Without
        // video information, or with a frame rate of 0 as for sound, the value stays in seconds.
        return std::round(frameRate * seconds) + 1.0;
    }
    return seconds;
}

double InputMovieEffect::fromDisplayValue(double value)
{
    if (updateMediaInfo() && frameRate != 0.0) {
        // The way back: frame 11 is 10 / 30 = 0.3333 s, which an item with a scale of 1000 stores
        // as 0.334, so toDisplayValue gives 11 again.
        const double seconds = (value - 1.0) / frameRate;
        return positionItem != nullptr ? stepAtOrAfter(*positionItem, seconds) : seconds;
    }
    return value;
}

bool InputMovieEffect::updateMediaInfo()
{
    // The image and scene inputs read their information their own way and state it apart.
    const auto* effect = dynamic_cast<const EffectBase*>(this);
    if (const OperationTable* declared = effect != nullptr ? effect->declaredOperations() : nullptr) {
        declared->require("updateMediaInfo");
    }
    // The lock covers both the test and the reading, so two threads do not fill the fields at the
    // same time.
    const std::lock_guard lock(infoMutex);
    const std::int32_t generation = MediaCacheGeneration::current();
    if (infoGeneration == generation) {
        return (infoMedia == InputStream::Audio ? hasAudio : hasVideo) != 0;
    }
    // Stored before the reading, so that a file that fails is not opened again until the
    // generation changes or infoGeneration is reset.
    infoGeneration = generation;
    const auto& read = effectHooks().getInputFile;
    const std::optional<InputFileInfo> file =
        read && fileItem != nullptr ? read(fileItem->path, infoMedia) : std::nullopt;
    if (!file) {
        // A failure clears only the flags; totalTime and frameRate have a meaning only after a
        // true result.
        hasVideo = hasAudio = isYUY2 = isZR48 = 0;
        return false;
    }
    hasVideo = file->video ? 1 : 0;
    hasAudio = file->audio ? 1 : 0;
    isYUY2 = file->video && file->pixelFormat == 107 ? 1 : 0;
    isZR48 = file->video && file->pixelFormat == 13 ? 1 : 0;
    trackCount = !file->multiTrack                 ? 0
                 : infoMedia == InputStream::Audio ? file->audioTrackCount
                                                   : std::max(file->videoTrackCount, file->audioTrackCount);
    sampleRate = file->sampleRate;
    if (infoMedia == InputStream::Audio) {
        totalTime = file->sampleRate > 0 ? static_cast<double>(file->audioSampleCount) / file->sampleRate : 0.0;
        // A frame rate of 0 marks a source without frames. The display conversion then stays in
        // seconds and wrapLoop steps by samples.
        frameRate = 0.0;
    } else {
        // 300 frames at a rate of 30000 and a scale of 1001 last 300 * 1001 / 30000 = 10.01 s.
        totalTime = file->rate > 0 ? static_cast<double>(file->videoFrameCount) * file->scale / file->rate : 0.0;
        frameRate = file->scale > 0 ? static_cast<double>(file->rate) / file->scale : 0.0;
    }
    return (infoMedia == InputStream::Audio ? hasAudio : hasVideo) != 0;
}

// Gives point n of the position item in seconds from the start of the source. For a frame number
// item, n is added back because setPointTime subtracts it: an end point shows the last frame
// played, while the time is the end of that frame. With first number 1 at 30 fps, an end value of
// 90 is (90 - 1 + 1) / 30 = 3 s.
double InputMovieEffect::getPointTime(std::int32_t n) const
{
    const double value = positionItem->getPointValueDouble(n);
    if (positionItem->typeCode == EffectItemType::FrameNumber) {
        const std::int32_t last = static_cast<std::int32_t>(positionItem->points.size()) - 1;
        return (value - firstIndex + std::min(n, last)) / frameRate;
    }
    return value;
}

std::pair<double, double> InputMovieEffect::getTimeRange() const
{
    if (!isPlayRange(*positionItem)) {
        return {0.0, totalTime};
    }
    const double start = std::clamp(getPointTime(0), 0.0, std::max(totalTime, 0.0));
    double end = getPointTime(1);
    // An end of zero or less, or one past the source, means the end of the source. With a total of
    // 10 s, start 4 and end 0 give 4 to 10, while end 3 is raised to the start and gives an empty
    // range.
    if (end > 0.0 && end <= totalTime) {
        end = std::max(end, start);
    } else {
        end = totalTime;
    }
    return {start, end};
}

// Speed drives the playback when the position stands still or holds a play range. With another
// movement the position item itself states the time for each frame.
bool InputMovieEffect::playsBySpeed() const
{
    return isNoMove(*positionItem) || isPlayRange(*positionItem);
}

bool InputMovieEffect::playsReversed() const
{
    // The sign of the first speed point decides for the whole object.
    return playsBySpeed() && speedItem->getPointValueDouble(0) < 0.0;
}

// The raw source time of the view's frame, neither looped nor limited; wrapLoop and the callers do
// that. The speed path needs view.object to be set and counts at 30 / 1 when there is no scene.
double InputMovieEffect::getPlayTime(const Render::RenderVideoTargetObject& view) const
{
    if (!playsBySpeed()) {
        const double value = positionItem->getValue(view);
        return positionItem->typeCode == EffectItemType::FrameNumber ? (value - firstIndex) / frameRate : value;
    }
    const double rate = view.scene != nullptr ? view.scene->videoRate : 30.0;
    const double scale = view.scene != nullptr ? view.scene->videoScale : 1.0;
    return integrate(view.object->frame, view.frame + view.timeBeyondFrame, static_cast<std::int32_t>(rate),
                     static_cast<std::int32_t>(scale));
}

// Adds up the source time played from the object's start to frame f, which may have a fraction.
// Each section runs at the speed of its own point: at 30 fps, with sections of 30 frames at 100
// and 200, frame 45 gives p0 + 1.0 + 2 * 15 / 30 = p0 + 2 s.
double InputMovieEffect::integrate(const Edit::ObjectFrameSection& layout, double f, std::int32_t rate,
                                   std::int32_t scale) const
{
    const auto seconds = [&](double frames) { return frames * scale / rate; };
    const double p0 = getPointTime(0);
    if (isNoMove(*speedItem)) {
        return p0 + speedItem->getPointValueDouble(0) / 100.0 * seconds(f - layout.start);
    }
    // Whole sections before f are summed first, then the part of section k up to f.
    const std::int32_t k = layout.getSectionIndex(static_cast<std::int32_t>(std::floor(f)));
    double time = p0;
    for (std::int32_t i = 0; i < k; ++i) {
        time += speedItem->getPointValueDouble(i) / 100.0 * seconds(static_cast<double>(layout.getSectionSpan(i)));
    }
    return time + speedItem->getPointValueDouble(k) / 100.0 * seconds(f - static_cast<double>(layout.getSectionStart(k)));
}

// The number of scene frames in which the play range runs through once, and at least 1. 10 s at
// speed 200 in a 30 fps scene take 10 / 2 * 30 = 150 frames.
std::optional<std::int32_t> InputMovieEffect::getFitLength(std::int32_t rate, std::int32_t scale) const
{
    const double speed = speedItem->getPointValueDouble(0) / 100.0;
    // There is no single length for a looped source, a changing speed or a position that moves by
    // itself. The limit sits just under 0.1, so a speed of 10 still passes and slower ones,
    // including 0, never reach the division.
    if (!playsBySpeed() || !isNoMove(*speedItem) || (loopItem != nullptr && loopItem->value)
        || std::fabs(speed) <= 0.0999999) {
        return std::nullopt;
    }
    const auto [start, end] = getTimeRange();
    // The small bias keeps a product that falls just short of a whole frame from losing that
    // frame.
    const double frames = std::trunc(std::fabs((end - start) / speed) * rate / scale + 1e-9);
    return static_cast<std::int32_t>(std::max(1.0, frames));
}

// Works out the play range that keeps the pictures on their scene frames after an edge of the
// object has moved. It writes no items: the caller applies the start, the end and the frames to
// trim. There is no plan for a loop, for a speed that changes sign, or for reverse play without a
// play range.
std::optional<InputMovieEffect::RangeChange> InputMovieEffect::planRangeChange(
    std::int32_t kind, const Edit::ObjectFrameSection& before, const Edit::ObjectFrameSection& after,
    std::int32_t rate, std::int32_t scale, bool fixedMovieTimeRange)
{
    const bool range = isPlayRange(*positionItem);
    const double first = speedItem->getPointValueDouble(0);
    bool turns = false;
    for (std::size_t i = 1; i < speedItem->points.size(); ++i) {
        turns = turns || ((speedItem->points[i] < 0) != (first < 0.0));
    }
    if (!playsBySpeed() || turns || (loopItem != nullptr && loopItem->value) || (!range && first < 0.0)
        || ((kind == 4 || kind == 5) && range && fixedMovieTimeRange) || !updateMediaInfo()) {
        return std::nullopt;
    }
    auto [a, b] = getTimeRange();
    if (!range) {
        // Without a play range the unclamped start point is used, as integrate starts from that
        // same value.
        a = getPointTime(0);
    }
    const bool startMoved = after.start != before.start;
    const bool endMoved = after.end != before.end;
    if (first >= 0.0) {
        const double newStart = startMoved ? integrate(before, after.start, rate, scale) : a;
        // after.end is the last frame shown, so the source ends one frame later. At 30 fps and
        // speed 100, moving the start from frame 0 to 30 turns a range of 0 to 3 s into 1 to 3 s.
        const double newEnd = endMoved ? integrate(before, after.end + 1.0, rate, scale) : b;
        a = newStart;
        b = newEnd;
    } else {
        if (endMoved) {
            // Reverse play begins at b and runs towards a, so a moved object end changes the start
            // of the range. With a range of 2 to 5 s at speed -100, ending after 60 frames makes
            // integrate give 2 - 2 = 0, and a becomes 5 + 0 - 2 = 3.
            a = b + integrate(before, after.end + 1.0, rate, scale) - a;
        }
        if (startMoved) {
            b = integrate(before, after.start, rate, scale) + b - a;
        }
    }
    RangeChange change;
    if (kind == 4 || kind == 5) {
        const std::int32_t section = kind == 4 ? 0 : after.getSectionCount() - 1;
        const double s = std::fabs(speedItem->getPointValueDouble(section) / 100.0);
        // Counts how far the new range reaches out of the source, at the start for kind 4 and at
        // the end for kind 5, and converts it with the speed of the section at that edge. Running
        // 1 s past the end at speed 200 and 30 fps trims 1 / 2 * 30 = 15 frames.
        const double over = kind == 4 ? -a : b - totalTime;
        if (s > 0.0999999 && over > 0.0) {
            change.trimFrames = static_cast<std::int32_t>(std::round(over / s * rate / scale));
        }
    }
    change.start = std::clamp(a, 0.0, totalTime);
    // The end is never placed before the start, even if both were pushed out of the source.
    change.end = std::clamp(b, change.start, std::max(totalTime, change.start));
    return change;
}

// Folds a raw play time into the range when looping, and for reverse play moves it to count back
// from the end of the range.
double InputMovieEffect::wrapLoop(double time, std::pair<double, double> range) const
{
    const double length = range.second - range.first;
    const bool reversed = playsReversed();
    if (loopItem != nullptr && loopItem->value != 0) {
        if (length <= 0.0) {
            return range.first;
        }
        // fmod keeps the sign of its first operand, so the rest is shifted to lie from 0 up to the
        // length for forward play, and from minus the length up to 0 for reverse play. In a range
        // of 2 to 5 s, a forward time of 6 has rest 1 and becomes 3.
        double rest = std::fmod(time - range.first, length);
        if (reversed && rest > 0.0) {
            rest -= length;
        } else if (!reversed && rest < 0.0) {
            rest += length;
        }
        time = range.first + rest;
    }
    if (reversed) {
        // A source without frames (sound) would step back 1 / 0; one sample is its smallest step.
        const double step = frameRate != 0.0 ? 1.0 / frameRate : (sampleRate > 0.0 ? 1.0 / sampleRate : 0.0);
        // Reverse play starts one step before the end, since the end itself lies past the last
        // frame. For 0 to 3 s at 30 fps, play time 0 becomes 3 - 1 / 30.
        time += length - step;
    }
    return time;
}

// The time is held at the edges of the range, so the first or last picture stands still. Past the
// object's last frame, playback by speed may run on to the end of the source instead of stopping
// at the range's end.
double InputMovieEffect::getVideoTime(const Render::RenderVideoTargetObject& view) const
{
    const auto range = getTimeRange();
    const double time = wrapLoop(getPlayTime(view), range);
    const bool pastEnd = view.timeBeyondFrame > 0.0 || (view.object && view.frame > view.object->frame.end);
    const double upper = pastEnd && playsBySpeed() ? totalTime : range.second;
    return std::clamp(time, range.first, std::max(upper, range.first));
}

double InputMovieEffect::getAudioTime(const Render::RenderVideoTargetObject& view) const
{
    const auto range = getTimeRange();
    const double time = wrapLoop(getPlayTime(view), range);
    if (time < range.first || time >= range.second) {
        // Sound is not held at an edge as pictures are: outside the range the answer is a time
        // beyond the end of the source. The range's end itself already counts as outside.
        return totalTime + 1.0;
    }
    return time;
}

// Returns true only if the new file can be read. An unreadable one is removed from the item and
// reported, and the information is marked unread again so that the failure is not kept for the
// next file.
bool InputMovieEffect::onFileChanged()
{
    infoGeneration = 0;
    if (fileItem == nullptr || fileItem->path.empty()) {
        return false;
    }
    if (!updateMediaInfo()) {
        fileItem->path.clear();
        infoGeneration = 0;
        if (const auto& post = effectHooks().postStatusMessage) {
            post(L"このファイルには対応していません");
        }
        return false;
    }
    return true;
}

double InputMovieEffect::getSpeedFactor(const Render::RenderVideoTargetObject& view) const
{
    const std::int32_t section = view.sectionTime.index;
    double factor = speedItem->getPointValueDouble(section) / 100.0;
    if (!playsBySpeed()) {
        const std::int32_t last = static_cast<std::int32_t>(positionItem->points.size()) - 1;
        // When the position moves by itself, the direction comes from its points: a next point
        // lower than the current one turns the sign. In the last section there is no next point
        // and the sign stays.
        if (section + 1 <= last && positionItem->getPointValueDouble(section + 1) < positionItem->getPointValueDouble(section)) {
            factor = -factor;
        }
    }
    return factor;
}

// Source seconds since the object's start, at the absolute speed of the current section. Speed
// -200 at 45 frames and 30 fps gives 2 * 45 / 30 = 3. Position and loop play no part, and missing
// or non-positive scene rates fall back to 30 / 1.
double InputMovieEffect::getSpeedOffset(const Render::RenderVideoTargetObject& view) const
{
    const double rate = view.scene != nullptr && view.scene->videoRate > 0 ? view.scene->videoRate : 30.0;
    const double scale = view.scene != nullptr && view.scene->videoScale > 0 ? view.scene->videoScale : 1.0;
    const double start = view.object ? view.object->frame.start : 0.0;
    const double speed = std::fabs(speedItem->getPointValueDouble(view.sectionTime.index) / 100.0);
    return speed * (view.frame - start) * scale / rate;
}

// Builds a video context from a sound context, because the items and the time mapping take only
// the former. Fields not copied here, such as the view's group, keep their defaults.
Render::RenderVideoTargetObject InputMovieEffect::videoViewOf(const Render::RenderAudioTargetObject& context)
{
    Render::RenderVideoTargetObject view;
    view.scene = context.scene;
    view.layer = context.layer;
    view.frame = context.frame;
    view.time = context.time;
    view.object = context.object;
    view.sectionTime = context.sectionTime;
    view.openScenes = context.openScenes;
    return view;
}

void InputMovieEffect::setPointTime(std::int32_t n, double seconds)
{
    // A point the item does not have is ignored.
    if (n < 0 || static_cast<std::size_t>(n) >= positionItem->points.size()) {
        return;
    }
    if (positionItem->typeCode == EffectItemType::FrameNumber) {
        // The inverse of getPointTime: with first number 1 at 30 fps, 3 s for point 1 is trunc(90
        // + 1) - 1 = 90.
        positionItem->setValueAt(std::trunc(seconds * frameRate + firstIndex + 1e-9) - n, n);
    } else {
        positionItem->setValueAt(stepAtOrAfter(*positionItem, seconds), n);
    }
}

// Called once the object already has its new layout, so the old one is rebuilt from the event:
// kind 3 brings the source object, kind 4 the old start and kind 5 the old end.
bool InputMovieEffect::onObjectRangeChanged(EffectEvent& event)
{
    if (event.object == nullptr) {
        return false;
    }
    Edit::ObjectFrameSection before = event.object->frame;
    const Edit::ObjectFrameSection& after = event.object->frame;
    if (event.kind == 3) {
        const auto* source = static_cast<const Edit::Object*>(event.argument.pointer);
        if (source == nullptr) {
            return false;
        }
        before = source->frame;
    } else if (event.kind == 4) {
        const std::int32_t old = event.argument.integer;
        // Section offsets count from the object's start. When the start went from 0 to 10, an
        // offset of 20 becomes 30 against the old start, which leaves the section on the same
        // scene frame.
        const std::int32_t shift = after.start - old;
        before.start = old;
        for (auto& offset : before.sectionOffsets) {
            offset += shift;
        }
    } else if (event.kind == 5) {
        before.end = event.argument.integer;
    } else {
        return false;
    }
    const auto [rate, scale] = sceneRate(event);
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    const bool fixedRange = edit != nullptr && edit->settings.fixedMovieTimeRange != 0;
    const auto change = planRangeChange(event.kind, before, after, rate, scale, fixedRange);
    if (!change) {
        return false;
    }
    if (event.kind != 2 && event.kind != 3) {
        // The record comes before the first change to an item, while the former values are still
        // in place.
        pushEffectRecord(event);
    }
    markChanged(event);
    setPointTime(0, change->start);
    if (isPlayRange(*positionItem)) {
        setPointTime(1, change->end);
    }
    if (change->trimFrames > 0 && (event.kind == 4 || event.kind == 5)) {
        if (auto* layers = layersOf(event)) {
            const std::int32_t section = event.kind == 4 ? 0 : event.object->frame.getSectionCount() - 1;
            // The layout is read again from the object and the section keeps at least one frame,
            // however much is to be trimmed. This follows the plan, which compares against the
            // object's layout by reference and so needs it untouched.
            const std::int64_t span = event.object->frame.getSectionSpan(section);
            const auto length = static_cast<std::int32_t>(std::max<std::int64_t>(1, span - change->trimFrames));
            const bool fixedStart = edit != nullptr && edit->settings.correctMediaLengthFixedStart != 0;
            layers->setSectionLength(*event.object, section, length, event.kind == 4 && !fixedStart);
            event.scope->objectsChanged = true;
        }
    }
    return true;
}

bool InputMovieEffect::fitObjectLength(EffectEvent& event)
{
    // An object divided into sections is left alone; a missing object only skips the change of
    // length further down.
    if (event.object != nullptr && !event.object->frame.sectionOffsets.empty()) {
        return false;
    }
    if (!updateMediaInfo()) {
        return false;
    }
    if (event.kind != 2 && event.kind != 3) {
        pushEffectRecord(event);
    }
    markChanged(event);
    // The points are reset to the whole source before getFitLength runs, because it takes the
    // range from the items.
    setPointTime(0, 0.0);
    if (isPlayRange(*positionItem)) {
        setPointTime(1, totalTime);
    }
    const auto [rate, scale] = sceneRate(event);
    const auto length = getFitLength(rate, scale);
    if (!length || event.object == nullptr) {
        // Still true without a fitting length, as the items have been changed.
        return true;
    }
    if (auto* layers = layersOf(event)) {
        if (event.kind == 1) {
            pushObjectRecord(event);
        }
        layers->setObjectLength(*event.object, *length, false);
        event.scope->objectsChanged = true;
    }
    return true;
}

// Unlike fitObjectLength, this keeps the position and its play range and changes only the length.
// Each condition is tested before the record is pushed, so a refused fit leaves no record behind.
bool InputMovieEffect::fitObjectLengthToSpeed(EffectEvent& event)
{
    if (event.object == nullptr || !event.object->frame.sectionOffsets.empty() || !updateMediaInfo()) {
        return false;
    }
    const auto [rate, scale] = sceneRate(event);
    const auto length = getFitLength(rate, scale);
    auto* layers = layersOf(event);
    if (!length || layers == nullptr) {
        return false;
    }
    pushObjectRecord(event);
    layers->setObjectLength(*event.object, *length, false);
    event.scope->objectsChanged = true;
    markChanged(event);
    return true;
}

bool InputMovieEffect::adoptDroppedFile(EffectEvent& event)
{
    if (fileItem == nullptr || event.argument.pointer == nullptr) {
        return false;
    }
    fileItem->path = System::FileName::expandedPath(*static_cast<const std::wstring*>(event.argument.pointer));
    // Marks the information of the former file as unread; fitObjectLength then reads the new one
    // and returns false if that fails.
    infoGeneration = 0;
    return fitObjectLength(event);
}

// An empty result means the kind is not handled here, which is different from false for one that
// was handled without a change. Kind 1 is among those left to the caller.
std::optional<bool> InputMovieEffect::onFileEvent(EffectEvent& event)
{
    switch (event.kind) {
    case 2:
        return adoptDroppedFile(event);
    case 3:
    case 4:
    case 5:
        return onObjectRangeChanged(event);
    case 100:
        showMediaInfo();
        return true;
    default:
        return std::nullopt;
    }
}

void InputMovieEffect::showMediaInfo()
{
    if (fileItem == nullptr || fileItem->path.empty()) {
        return;
    }
    const auto& read = effectHooks().getInputFile;
    const std::optional<InputFileInfo> file = read ? read(fileItem->path, infoMedia) : std::nullopt;
    if (const auto& show = effectHooks().showToolTip) {
        show(mediaInfoText(fileItem->path, file ? &*file : nullptr));
    }
}

const wchar_t* InputMovieEffect::inputFilter(const wchar_t* category)
{
    // Filters are kept once per distinct text: a file item's pointer stays valid after the readers change.
    static std::mutex mutex;
    static std::set<std::wstring> kept;
    const auto& read = effectHooks().inputFilter;
    std::wstring text = read ? read(category) : std::wstring();
    if (text.empty()) {
        return L"";
    }
    std::lock_guard lock(mutex);
    // A set does not move its elements on insertion, so earlier pointers hold, and an equal text
    // returns the entry already kept.
    return kept.insert(std::move(text)).first->c_str();
}

bool InputMovieEffect::acceptsCategory(const wchar_t* category, const std::wstring& path)
{
    const wchar_t* filter = inputFilter(category);
    // With no filter text for the category, no file is accepted.
    return filter[0] != 0 && System::FileName::findFilterIndex(filter, path) != 0;
}

std::wstring InputMovieEffect::mediaInfoText(const std::wstring& path, const InputFileInfo* file)
{
    if (file == nullptr) {
        return path;
    }
    // The video stream sets the length when there is one, otherwise the samples do; with neither
    // rate it is 0.
    const double length = file->video && file->rate > 0
                              ? static_cast<double>(file->videoFrameCount) * file->scale / file->rate
                          : file->sampleRate > 0 ? static_cast<double>(file->audioSampleCount) / file->sampleRate
                                                 : 0.0;
    std::wstring text = path + L"\nTotalTime: " + System::formatTime(length) + L"\n";
    if (file->video) {
        text += L"Video: " + std::to_wstring(file->width) + L" x " + std::to_wstring(file->height) + L" / " +
                System::formatDouble(Edit::getFrameRatePresetValue(file->rate, file->scale)) + L"fps / " +
                pixelFormatName(file->pixelFormat) + L"\n";
    }
    if (file->audio) {
        // These are the format tags of a wave header, 1 for integer PCM and 3 for floating point;
        // others show only the bit depth.
        const wchar_t* kind = file->audioFormatTag == 1 ? L"PCM" : file->audioFormatTag == 3 ? L"PCM(float)" : L"";
        text += L"Audio: " + System::formatDouble(file->sampleRate / 1000.0) + L"khz / " +
                std::to_wstring(file->channelCount) + L"ch / " + kind + std::to_wstring(file->bitsPerSample) +
                L"bit\n";
    }
    return text + L"Plugin: " + file->readerName;
}

std::wstring InputMovieEffect::imageInfoText(const std::wstring& path, const InputFileInfo* file,
                                             std::int32_t fileCount)
{
    if (file == nullptr) {
        return path;
    }
    std::wstring text =
        path + L"\nImage: " + std::to_wstring(file->width) + L" x " + std::to_wstring(file->height) + L" ";
    if (fileCount >= 0) {
        text += L"(" + std::to_wstring(fileCount) + L" file) ";
    }
    return text + L"\nPlugin: " + file->readerName;
}

std::wstring InputMovieEffect::getFileDisplayName(EffectBase& effect, const std::wstring& path)
{
    if (path.empty()) {
        // The qualified call bypasses the override. An effect whose getDisplayName calls this
        // function, as ImageLoad's does, would otherwise recurse without end.
        return effect.EffectBase::getDisplayName();
    }
    const std::size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Has to run before the time functions, since they use positionItem and speedItem without a test.
// Only pointers are kept, so the items must live as long as this object. The file and loop may be
// null.
void InputMovieEffect::initialize(std::int32_t media, EffectItemNumber& position, EffectItemNumber& speed,
                                  EffectItemFile* file, EffectItemCheck* loop)
{
    infoMedia = media;
    positionItem = &position;
    speedItem = &speed;
    fileItem = file;
    loopItem = loop;
    if (file != nullptr) {
        file->notifyChange = true;
    }
    speed.notifyChange = true;
    position.initMovement(MovementLookup::find(L"再生範囲"));
    // Only a time range item gets this object as its converter between seconds and shown frames; a
    // frame number item, such as the one ImageLoad passes, holds frame numbers already.
    if (auto* seconds = dynamic_cast<EffectItemTimeRangeNumber*>(&position)) {
        seconds->converter = this;
    }
    // The play range is offered in the position's movement menu besides the ordinary modes.
    position.movementListHook = [](std::vector<MovementDefine*>& list) {
        auto* service = System::Singleton<EffectService>::getInstance();
        if (service != nullptr) {
            list.push_back(&service->findMovement(L"再生範囲"));
        }
    };
}

}  // namespace Effect
