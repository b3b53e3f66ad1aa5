/*
 * Checks that the operations with buffers in and out raise "not implement." with their own name in
 * the place line. A filter that overrides only create is called through a table of lambdas, and
 * each caught message is compared with text built from the row's operation name. The video target
 * is a real object, while the audio target and the buffer references point at raw storage.
 */
#include "effect/EffectBase.h"

#include "render/RenderVideoTargetObject.h"
#include "MessageOf.h"
#include "OwnedBuffers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace effect_base_buffer_test {

namespace {

using TestSupport::messageOf;

// Stands in for a target the base never touches.
template <class T>
T& placeholder()
{
    // Static storage keeps the reference valid after the return, and each T has its own block. No
    // T is constructed there, so the reference may be passed on but not used as an object.
    alignas(64) static unsigned char storage[256];
    return *reinterpret_cast<T*>(storage);
}

class PlainFilter : public Effect::EffectBase {
public:
    PlainFilter() : EffectBase(L"ぼかし", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PlainFilter>(); }
};

TEST(EffectBaseBufferTest, BufferOperationsATypeDoesNotProvideRaise)
{
    PlainFilter effect;
    Render::RenderVideoTargetObject video;
    auto& audio = placeholder<Render::RenderAudioTargetObject>();

    const struct {
        const char* operation;
        std::function<void()> call;
    } cases[] = {
        {"inputVideo", [&] { effect.inputVideo(video); }},
        {"outputVideo",
         [&] {
             effect.outputVideo(video, placeholder<Media::RenderBuffer>(), std::unique_ptr<Media::ResourceBuffer>());
         }},
        {"filterVideo", [&] { effect.filterVideo(video, std::unique_ptr<Media::ResourceBuffer>()); }},
        {"inputAudio", [&] { effect.inputAudio(audio); }},
        {"outputAudio",
         [&] { effect.outputAudio(audio, placeholder<Media::AudioBuffer>(), std::unique_ptr<Media::AudioBuffer>()); }},
        {"filterAudio", [&] { effect.filterAudio(audio, std::unique_ptr<Media::AudioBuffer>()); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf(c.call),
                  std::string("not implement.\n\n[Place]\nEffect::EffectBase::") + c.operation + "()");
    }
}

}  // namespace

}  // namespace effect_base_buffer_test
