// Goals, each against a memcpy of the same bytes in the same run (best of many runs):
// the (24, 88) and (48, 13) DIB conversions and packYuy2 of a 1920 x 1080 frame
// within 3x; raw-to-planes, 16-bit convertTo and mix of 48,000-sample stereo
// blocks within 4x; the time stretch at speed 2.0 at least 100x real time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/AlignedBuffer.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "media/XAudio2Service.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 40;
// Goals missed so far, raised by againstCopy and timeStretch; main turns it into the exit code.
int missed = 0;

// Takes the fastest run, since interference from the rest of the machine can only make a run
// slower.
double bestSeconds(const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// The copy is timed anew for every row, with the caller's byte count as the yardstick. A ratio
// equal to the limit still passes: 0.9 ms against 0.3 ms meets a goal of 3x.
void againstCopy(const char* name, std::size_t bytes, double limit, const std::function<void()>& work)
{
    std::vector<std::uint8_t> from(bytes, 1);
    std::vector<std::uint8_t> to(bytes, 0);
    const double copy = bestSeconds([&] {
        std::memcpy(to.data(), from.data(), bytes);
        // Tells the compiler that the copied bytes may be read here, so it can't drop the memcpy
        // as unused.
        asm volatile("" : : "r"(to.data()) : "memory");
    });
    const double time = bestSeconds(work);
    const double ratio = time / copy;
    const bool met = ratio <= limit;
    missed += met ? 0 : 1;
    std::printf("%-26s %8.3f ms   memcpy %8.3f ms   %5.2fx (goal %.0fx)   %s\n", name, time * 1e3, copy * 1e3, ratio,
                limit, met ? "ok" : "GOAL MISSED");
}

void dibConversions()
{
    const std::uint32_t width = 1920;
    const std::uint32_t height = 1080;
    for (const std::uint32_t format : {88u, 13u}) {
        Media::BitmapInfoHeader header;
        Media::ImageBuffer::getBitmapInfoHeader(header, format, width, height);
        // The source is sized from the header that was just filled in, so the header call has to
        // come first.
        std::vector<std::uint8_t> dib(header.biSizeImage, 7);
        Media::ImageBuffer image(format, width, height, 0);
        // The yardstick is the size of the converted image, not of the DIB it is read from.
        againstCopy(format == 88 ? "convertFrom (24, 88)" : "convertFrom (48, 13)", image.pixels.size, 3.0,
                    [&] { image.convertFrom(header, dib.data()); });
    }
    // Four bytes a pixel, with rows of 1920 * 4 = 7680 bytes.
    std::vector<std::uint8_t> readBack(std::size_t(width) * height * 4, 9);
    Media::ImageBuffer yuy2(107, width, height, 0);
    againstCopy("packYuy2", yuy2.pixels.size, 3.0, [&] { yuy2.packYuy2(readBack.data(), width, height, width * 4); });
}

void sampleLoops()
{
    const std::uint32_t samples = 48000;
    std::vector<std::int16_t> raw(samples * 2, 1234);
    // The input is 48,000 * 4 = 192,000 bytes, but the copy is measured on the 384,000 bytes of
    // the two planes, at 4 bytes a sample each.
    againstCopy("raw 16-bit to planes", samples * 8, 4.0, [&] {
        Media::AudioBlockBuffer block(raw.data(), samples * 4, 1, 16, 2);
        asm volatile("" : : "r"(block.left.data) : "memory");
    });
    Media::AudioBuffer buffer;
    buffer.resize(samples, 2);
    buffer.clear();
    Media::RawAudioBuffer target;
    target.formatTag = 1;
    target.bitsPerSample = 16;
    target.channels = 2;
    // Two channels of 16 bits make 4 bytes a sample frame.
    target.blockAlign = 4;
    againstCopy("convertTo 16-bit stereo", samples * 4, 4.0, [&] { buffer.convertTo(target); });
    Media::AudioBuffer source;
    source.resize(samples, 2);
    source.clear();
    againstCopy("mix stereo", samples * 8, 4.0, [&] { buffer.mix(source, 0.5f, 0.25f); });
}

void timeStretch()
{
    // Set before the service is created, so no sound device is needed; the last argument of 0
    // keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Media::XAudio2Service audio;
    const std::uint32_t rate = 48000;
    audio.createPlayer(rate, 2.0);
    const double seconds = bestSeconds([&] {
        // The stretch takes ownership of its block, so every run makes a new one, and allocating
        // and zeroing it count in the time.
        auto block = std::make_unique<System::AlignedBuffer>();
        block->allocMemory(rate * 8);
        std::memset(block->data, 0, block->size);
        auto out = audio.stretch(std::move(block));
        asm volatile("" : : "r"(out->data) : "memory");
    });
    // Each block is one second of sound, so 5 ms of work means 200x real time.
    const double speed = 1.0 / seconds;
    const bool met = speed >= 100.0;
    missed += met ? 0 : 1;
    std::printf("%-26s %8.3f ms per second of sound   %6.0fx real time (goal 100x)   %s\n", "stretch at 2.0",
                seconds * 1e3, speed, met ? "ok" : "GOAL MISSED");
}

}  // namespace

int main()
{
    dibConversions();
    sampleLoops();
    timeStretch();
    // Every group runs even after a miss, and a single missed goal makes the exit code 1.
    return missed == 0 ? 0 : 1;
}
