// Speed goals of drawing: a scope on a 1920 × 1080 half-float texture within three
// plain uploads of it, and a full window repaint under 16 ms. Prints the times;
// the exit code is 1 when a goal is missed.

#include "media/RenderTargetWindow.h"
#include "media/RenderTargetDirect3D.h"
#include "platform/draw/PathGeometry.h"
#include "platform/draw/WindowTarget.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/text/QtTextFormat.h"
#include "platform/ui/GuiApplication.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Sorts the run times and takes the element at size / 2, which is the true middle for the odd
// counts used here: index 4 of 9, index 7 of 15. A slow first run therefore needs no separate
// warm-up, as it sorts to the end. The caller must ask for at least one run.
double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool textureScope()
{
    namespace Gpu = Platform::Gpu;
    std::unique_ptr<Gpu::Device> device;
    std::unique_ptr<Gpu::Context> context;
    // A negative result means failure; returning false then counts as a missed goal, so the exit
    // code is 1.
    if (Gpu::Device::create(device, context) < 0) {
        std::printf("no GPU device\n");
        return false;
    }
    // Four half floats a pixel make 8 bytes, hence the 15,360 bytes a row and 16,588,800 in all
    // given below.
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
    Gpu::TextureDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.format = Gpu::kFormatRgba16Float;
    desc.bindFlags = Gpu::kBindShaderResource | Gpu::kBindRenderTarget | Gpu::kBindUnorderedAccess;
    const Gpu::SubresourceData data{pixels.data(), kWidth * 8, kWidth * kHeight * 8};
    std::shared_ptr<Gpu::Texture> texture;
    device->createTexture2D(desc, &data, texture);

    // One plain upload: the texture made from the pixels.
    const double upload = medianMs(9, [&] {
        // The texture is dropped when the lambda returns, so its release falls within the measured
        // time as well.
        std::shared_ptr<Gpu::Texture> fresh;
        device->createTexture2D(desc, &data, fresh);
    });

    auto target = Media::RenderTargetDirect3D::create(*device, *context, texture);
    Platform::Draw::PathGeometry star;
    star.beginFigure({960, 100});
    star.addLine({1400, 1000});
    star.addLine({400, 400});
    star.addLine({1500, 400});
    star.addLine({500, 1000});
    star.endFigure(true);
    const Platform::Draw::SolidColorBrush brush(Platform::Draw::Color{1, 0.5f, 0, 0.5f});
    // The scope closes at the end of the lambda, so whatever its destructor does is timed with the
    // drawing. The target and the star are made beforehand and stay out of the figure.
    const double scope = medianMs(9, [&] {
        Media::RenderTargetDirect3D::DrawScope draw(*target);
        target->drawGeometry(&star, &brush, 0, 0, nullptr, 0, nullptr, nullptr);
    });
    // Shows the fixed cost of opening and closing a scope; it is printed only and does not enter
    // the goal.
    const double empty = medianMs(9, [&] { Media::RenderTargetDirect3D::DrawScope draw(*target); });
    std::printf("empty scope %.2f ms\n", empty);
    std::printf("texture scope %.2f ms, plain upload %.2f ms, ratio %.2f (goal 3)\n", scope, upload, scope / upload);
    return scope <= 3.0 * upload;
}

bool windowRepaint()
{
    Media::RenderTargetWindow window;
    window.createRenderTarget(nullptr);
    window.resize(kWidth, kHeight);
    Platform::Text::QtTextFormat format(L"Noto Sans CJK JP", 12.0f);
    const Platform::Draw::SolidColorBrush background(Platform::Draw::Color{0.1f, 0.1f, 0.1f, 1});
    const Platform::Draw::SolidColorBrush body(Platform::Draw::Color{0.3f, 0.4f, 0.6f, 1});
    const Platform::Draw::SolidColorBrush border(Platform::Draw::Color{0.8f, 0.8f, 0.8f, 1});
    const double ms = medianMs(15, [&] {
        Media::RenderTarget::DrawScope scope(window);
        window.fillArea(&background);
        // The multipliers scatter the boxes while the modulus keeps them inside the window: x is
        // at most 1799, so the right edge is at most 1909, and y at most 1049, so the bottom is at
        // most 1073. Item 19 gives 1843 % 1800 = 43.
        for (int i = 0; i < 1000; ++i) {
            const int x = (i * 97) % (kWidth - 120);
            const int y = (i * 31) % (kHeight - 30);
            if (i % 2 == 0) {
                window.fillRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 110),
                                     static_cast<float>(y + 24), &body);
            } else {
                window.drawRectangle(x, y, x + 110, y + 24, &border, 1, nullptr);
            }
        }
        for (int i = 0; i < 200; ++i) {
            const int x = (i * 211) % (kWidth - 200);
            const int y = (i * 53) % (kHeight - 20);
            window.drawText(L"レイヤー 12 オブジェクト", &format, &border, x, y, 200, 20);
        }
    });
    std::printf("window repaint %.2f ms (goal 16)\n", ms);
    return ms < 16.0;
}

}  // namespace

int main(int argc, char** argv)
{
    Platform::Ui::GuiApplication app(argc, argv);
    // Both results are stored before they are combined, so a missed texture goal does not skip the
    // window measurement.
    const bool texture = textureScope();
    const bool repaint = windowRepaint();
    return texture && repaint ? 0 : 1;
}
