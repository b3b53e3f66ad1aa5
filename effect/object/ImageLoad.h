#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/object/ImageSequence.h"
#include "effect/object/InputMovieEffect.h"

namespace Effect {

// "画像ファイル": a still image, or a numbered image sequence played as a movie.
class ImageLoad final : public EffectBase, public InputMovieEffect {
public:
    ImageLoad();
    ~ImageLoad() override;

    // A still image: a copy of its texture in the VRAM cache. A sequence: the
    // file of the mapped time through the image cache, uploaded anew.
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override;
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    std::wstring getDisplayName() override;
    // The still image's (height << 16) | width; 0 for sequences.
    std::uint32_t getSourceSize() override;
    InputMovieEffect* getInputMovieEffect() override;
    void updateItemVisibility() override;
    void setupEffectSetting(Component::EffectSetting& block) override;
    bool onEffectEvent(EffectEvent& event) override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    std::shared_ptr<EffectBase> create() override;
    // The sequence's file shown at the context's time.
    std::wstring sequenceFileAt(const Render::RenderVideoTargetObject& context);
    // Kind 100: "%s\nImage: %d x %d " (+ "(%d file) ") "\nPlugin: " and the reader.
    void showImageInfo();
    // A sequence plays one file per frame of the current scene.
    bool updateMediaInfo() override;
    // The sequence's information for a scene rate; false while the sequence is off or has no numbered file.
    bool readSequence(std::int32_t rate, std::int32_t scale);

private:
    bool refreshAndFit(EffectEvent& event);

public:

    ImageSequence imageSequence;

    // The input service's image extensions come with the input service.
    EffectItemFile file{items, L"ファイル", L"", L""};
    EffectItemNumber index{items, L"表示番号", 0.0, 0.0, 100000.0, 1.0, EffectItemType::FrameNumber};
    EffectItemNumber speed{items, L"再生速度", 100.0, -2000.0, 2000.0, 0.01, EffectItemType::SpeedNumber};
    EffectItemCheck loop{items, L"ループ再生", false, true};
    EffectItemCheck sequence{items, L"連番ファイル", false, true};
};

}  // namespace Effect
