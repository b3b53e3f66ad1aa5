#pragma once

#include "effect/item/EffectItemTimeRangeConverter.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace Component {
class EffectSetting;
}
namespace Edit {
struct ObjectFrameSection;
}  // namespace Edit

namespace Render {
class RenderAudioTargetObject;
class RenderVideoTargetObject;
}  // namespace Render

namespace Effect {

class EffectBase;
class EffectItemCheck;
class EffectItemFile;
class EffectItemNumber;
class OperationTable;
struct EffectEvent;
struct InputFileInfo;

// The time line of an input whose picture or sound follows its own source:
// the items it drives and the media information read for them.
class InputMovieEffect : public EffectItemTimeRangeConverter {
public:
    ~InputMovieEffect() override;

    // The 1-based frame number of the source at a time in seconds, when its
    // information can be read and it has a frame rate; else the time unchanged.
    double toDisplayValue(double seconds) override;
    // The time of a 1-based frame number, at the item's first step at or after it.
    double fromDisplayValue(double value) override;

    // Re-reads the media information when it is stale; whether the source is usable.
    // Not built yet: raises naming the input's own class when it states the operation.
    virtual bool updateMediaInfo();
    // The file row of a block just built shows the media tooltip on hover.
    static void enableFileRowHover(EffectBase& effect, Component::EffectSetting& block);

    // What a file input shows as its name: the file name without its folder,
    // or the effect's translated name while no file is set.
    static std::wstring getFileDisplayName(EffectBase& effect, const std::wstring& path);

    // Point n of the position in seconds; a frame number of a sequence counts from firstIndex.
    double getPointTime(std::int32_t n) const;
    // [start, end] of the source that plays: the play range under "再生範囲", else the whole source.
    std::pair<double, double> getTimeRange() const;
    // The source time for the frame being rendered, before looping and reverse play.
    double getPlayTime(const Render::RenderVideoTargetObject& view) const;
    double wrapLoop(double time, std::pair<double, double> range) const;
    double getVideoTime(const Render::RenderVideoTargetObject& view) const;
    // Past the range gives totalTime + 1: no sound.
    double getAudioTime(const Render::RenderVideoTargetObject& view) const;
    // Whether the position is integrated from the speed ("移動無し" or "再生範囲").
    bool playsBySpeed() const;
    bool playsReversed() const;

    // The media tooltip: the path, its length, then what the picture and sound
    // streams hold and the reader; the path alone when no reader opens the file.
    static std::wstring mediaInfoText(const std::wstring& path, const InputFileInfo* file);
    // The image tooltip; fileCount below 0 for a still image.
    static std::wstring imageInfoText(const std::wstring& path, const InputFileInfo* file, std::int32_t fileCount);

    // What a resize or split of the object does to the play position: the new
    // point 0 (a) and, under "再生範囲", point 1 (b), and how many frames the moved
    // section loses where it would run past the source.
    struct RangeChange {
        double start = 0.0;
        double end = 0.0;
        std::int32_t trimFrames = 0;
    };
    // kind 3 split, 4 left edge, 5 right edge; before is the layout the position
    // was set for. Nothing when the position cannot follow (see the conditions).
    std::optional<RangeChange> planRangeChange(std::int32_t kind, const Edit::ObjectFrameSection& before,
                                               const Edit::ObjectFrameSection& after, std::int32_t rate,
                                               std::int32_t scale, bool fixedMovieTimeRange);
    // The object length in scene frames that plays the whole range once; nothing
    // while the speed moves, the loop is on or the speed is under 10 %.
    std::optional<std::int32_t> getFitLength(std::int32_t rate, std::int32_t scale) const;
    // The source time at a frame, integrating the speed over a layout of the object.
    double integrate(const Edit::ObjectFrameSection& layout, double frame, std::int32_t rate,
                     std::int32_t scale) const;

    // After the file item changed: false for an empty path; a file that no
    // reader takes is cleared from the item and the footer says so.
    bool onFileChanged();

    // The speed the sound is read at (negative: backwards) and how far the
    // source moved since the object's start at that speed, for the audio cache.
    double getSpeedFactor(const Render::RenderVideoTargetObject& view) const;
    double getSpeedOffset(const Render::RenderVideoTargetObject& view) const;
    // The per-object picture context of an audio frame: what the time mapping reads.
    static Render::RenderVideoTargetObject videoViewOf(const Render::RenderAudioTargetObject& context);

    // Event pieces of the inputs' onEffectEvent.
    // Kinds 3 to 5: the play position follows a split or a moved edge, with an
    // effect undo record (not for a split); a moved edge past the source shortens the object.
    bool onObjectRangeChanged(EffectEvent& event);
    // After a file was chosen: the range becomes the whole source and a
    // single-section object takes the length that plays it once.
    bool fitObjectLength(EffectEvent& event);
    // After the speed changed: the length that plays the current range once.
    bool fitObjectLengthToSpeed(EffectEvent& event);
    // Kind 2: the dropped path, expanded, becomes the file.
    bool adoptDroppedFile(EffectEvent& event);
    // Kind 100: the media tooltip of the file row.
    void showMediaInfo();
    // The kinds a file input answers alike: 2 adoptDroppedFile, 3 to 5 onObjectRangeChanged,
    // 100 showMediaInfo; nothing for the others.
    std::optional<bool> onFileEvent(EffectEvent& event);
    // Writes point n of the position in seconds, as the item's first step at or after
    // the time, so that the frame it starts stays the one shown (a frame number for sequences).
    void setPointTime(std::int32_t n, double seconds);

    // The input service's filter of a category, kept for the program's life
    // (file items hold a pointer to it); empty before the input service.
    static const wchar_t* inputFilter(const wchar_t* category);
    // Whether a path's extension is in a category's filter.
    static bool acceptsCategory(const wchar_t* category, const std::wstring& path);

    static const OperationTable operationTable;

    double totalTime = 0.0;
    double frameRate = 0.0;
    std::int32_t firstIndex = 0;
    std::int32_t lastIndex = 0;
    std::int32_t trackCount = 0;
    // 0 marks the information stale.
    std::int32_t infoGeneration = 0;
    std::uint8_t hasVideo = 0;
    std::uint8_t hasAudio = 0;
    std::uint8_t isYUY2 = 0;
    std::uint8_t isZR48 = 0;
    EffectItemNumber* positionItem = nullptr;
    EffectItemNumber* speedItem = nullptr;
    EffectItemFile* fileItem = nullptr;
    EffectItemCheck* loopItem = nullptr;
    // The stream the information is read for: 1 picture, 2 sound.
    std::int32_t infoMedia = 0;
    // Of a sound source; reverse play of a source without frames steps back one sample.
    double sampleRate = 0.0;

protected:
    // Held while the information is checked or read: the picture and sound workers ask
    // at once, and the one that waits must get the whole reading, not a half-read one.
    std::mutex infoMutex;

    // Called last by each input's constructor. The position starts under
    // "再生範囲", whose two points are the play range; a play position in
    // seconds takes this effect as its converter.
    void initialize(std::int32_t media, EffectItemNumber& position, EffectItemNumber& speed, EffectItemFile* file,
                    EffectItemCheck* loop);
};

}  // namespace Effect
