#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "effect/EffectBase.h"
#include "plugin/FilterPluginService.h"

namespace Effect {
class EffectItem;
}

namespace Plugin {

// The effect that wraps a filter plug-in: its items come from the table's item
// records, and each render call hands the plug-in its video or audio record.
class FilterPluginEffect final : public Effect::EffectBase {
public:
    // A plug-in with a table must have known item kinds ("invalid item type").
    FilterPluginEffect(std::shared_ptr<FilterPlugin> plugin, bool registering);
    ~FilterPluginEffect() override;

    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    std::unique_ptr<Media::AudioBuffer> inputAudio(Render::RenderAudioTargetObject& context) override;
    std::unique_ptr<Media::AudioBuffer> filterAudio(Render::RenderAudioTargetObject& context,
                                                    std::unique_ptr<Media::AudioBuffer>&& block) override;
    // Asked with 0: whether the plug-in works on both picture and sound, so that the
    // object's sound may be separated; 0 for every other query.
    std::int32_t getAudioTrackInfo(std::int32_t query) override;
    // Whether the first file item's filter lists the first dropped file's extension.
    bool acceptsFileExtension(Effect::EffectEvent& event, const std::vector<std::wstring>& paths) override;
    std::shared_ptr<Effect::EffectBase> create() override;

    // Writes each item's current value into its record; the caller holds the
    // plug-in's call lock. `numberValue` gives a number item's value at the call's time.
    void updateTableItems(const std::function<double(const Effect::EffectItem& item)>& numberValue);

    // An object's length in samples: its end and start converted at the rate, each rounded halves away from zero.
    static std::int64_t objectSampleCount(std::int32_t sampleRate, std::int32_t start, std::int32_t end,
                                          std::int32_t rate, std::int32_t scale);

    const std::shared_ptr<FilterPlugin> plugin;

private:
    // The button item's press, on the interface thread: the record's callback inside an
    // edit section, with the records filled for the focused object at the cursor.
    void pressButton(void* record);
    std::unique_ptr<Media::ResourceBuffer> callVideo(Render::RenderVideoTargetObject& context,
                                                     std::unique_ptr<Media::ResourceBuffer> image, const char* place);
    std::unique_ptr<Media::AudioBuffer> callAudio(Render::RenderAudioTargetObject& context,
                                                  std::unique_ptr<Media::AudioBuffer> block, std::int32_t samples,
                                                  const char* place);

    // A text item's value as the plug-in reads it, kept until the item changes.
    struct TextCopy {
        std::wstring source;
        std::u16string copy;
    };
    std::vector<std::unique_ptr<Effect::EffectItem>> ownedItems_;
    std::unordered_map<const Effect::EffectItem*, TextCopy> texts_;
    // A file item's filter, which the item refers to.
    std::unordered_map<std::wstring, std::wstring> fileFilters_;
};

}  // namespace Plugin
