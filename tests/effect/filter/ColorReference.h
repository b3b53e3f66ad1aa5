#pragma once

// CPU references of the colour filters and keys: the YUV they share and the
// registered prototype whose shaders an instance shares.

#include <array>
#include <memory>

#include "effect/filter/ExpandedColorFilter.h"
#include "effect/movement/LinearMove.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"
#include "render/ResourceCache.h"
#include "tests/media/ShaderTestSupport.h"

namespace ColorReference {

using ShaderTest::Image;
using ShaderTest::Pixel;
using Yuv = std::array<float, 3>;

inline Yuv yuvOf(float r, float g, float b)
{
    return {0.299f * r + 0.587f * g + 0.114f * b, -0.169f * r - 0.331f * g + 0.5f * b,
            0.5f * r - 0.419f * g - 0.081f * b};
}

inline Yuv yuvOf(const Pixel& straight)
{
    return yuvOf(straight[0], straight[1], straight[2]);
}

inline std::array<float, 3> rgbOf(float y, float u, float v)
{
    return {y + 1.402f * v, y - 0.344f * u - 0.714f * v, y + 1.772f * u};
}

// The straight colour of a premultiplied texel.
inline Pixel straight(const Pixel& p)
{
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], 1.0f};
}

// A new instance sharing the shaders of the class's prototype, made once.
template <class T>
std::shared_ptr<T> registered()
{
    ShaderTest::shared();
    static std::shared_ptr<T> prototype = [] {
        auto made = std::make_shared<T>();
        made->createResource();
        return made;
    }();
    auto instance = std::dynamic_pointer_cast<T>(prototype->create());
    instance->shareResource(*prototype);
    return instance;
}

// A picture the filters find as the named buffer "*picture" of the render.
struct NamedPicture {
    explicit NamedPicture(const Image& image)
    {
        cache.insert("picture", ShaderTest::upload(image), static_cast<std::uint64_t>(image.width * image.height));
        context.resourceCache = &cache;
    }
    Render::ResourceCache cache{1 << 24};
    Render::RenderVideoTargetObject context;
};

// "拡張色設定" whose R rises linearly from 0 to 255 over an object of frames 0-30.
struct RisingRed {
    RisingRed()
    {
        filter->red.initMovement(&linear);
        filter->red.setValueCount(2);
        filter->red.setValueAt(0.0, 0);
        filter->red.setValueAt(255.0, 1);
    }
    // The context of that object holding owner and the filter behind it, expanded colours on, at frame.
    void place(Render::RenderVideoTargetObject& context, const std::shared_ptr<Effect::EffectBase>& owner,
               std::int32_t frame)
    {
        auto object = std::make_shared<Edit::Object>(0, 0, 30);
        object->effects.list = {owner, filter};
        context.object = object;
        context.extendedColor = true;
        context.frame = frame;
        context.time = frame;
        context.updateSectionTime();
    }
    Effect::LinearMove linear;
    std::shared_ptr<Effect::ExpandedColorFilter> filter = std::make_shared<Effect::ExpandedColorFilter>();
};

}  // namespace ColorReference
