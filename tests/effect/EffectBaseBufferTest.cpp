#include "effect/EffectBase.h"

#include "render/RenderVideoTargetObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// Results and arguments of these operations are owned buffers, which the test
// must be able to destroy: the media layer's types once they exist, else
// empty ones of this program's own.
#if __has_include("media/ResourceBuffer.h")
#include "media/ResourceBuffer.h"
#else
namespace Media {
class ResourceBuffer {};
class RenderBuffer {};
}  // namespace Media
#endif
#if __has_include("media/AudioBuffer.h")
#include "media/AudioBuffer.h"
#else
namespace Media {
class AudioBuffer {};
}  // namespace Media
#endif

namespace {

class PlainFilter : public Effect::EffectBase {
public:
    PlainFilter() : EffectBase(L"ぼかし", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PlainFilter>(); }
};

std::string messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

TEST(EffectBaseBufferTest, BufferOperationsATypeDoesNotProvideRaise)
{
    PlainFilter effect;
    Render::RenderVideoTargetObject video;
    alignas(64) static unsigned char audioStorage[256];
    auto& audio = *reinterpret_cast<Render::RenderAudioTargetObject*>(audioStorage);

    const struct {
        const char* operation;
        std::function<void()> call;
    } cases[] = {
        {"inputVideo", [&] { effect.inputVideo(video); }},
        {"outputVideo",
         [&] {
             Media::RenderBuffer target;
             effect.outputVideo(video, target, std::make_unique<Media::ResourceBuffer>());
         }},
        {"filterVideo", [&] { effect.filterVideo(video, std::make_unique<Media::ResourceBuffer>()); }},
        {"inputAudio", [&] { effect.inputAudio(audio); }},
        {"outputAudio",
         [&] {
             Media::AudioBuffer target;
             effect.outputAudio(audio, target, std::make_unique<Media::AudioBuffer>());
         }},
        {"filterAudio", [&] { effect.filterAudio(audio, std::make_unique<Media::AudioBuffer>()); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf(c.call),
                  std::string("not implement.\n\n[Place]\nEffect::EffectBase::") + c.operation + "()");
    }
}

}  // namespace
