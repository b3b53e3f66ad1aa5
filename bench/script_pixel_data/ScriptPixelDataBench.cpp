// Goals, medians of 20, with 8 and with 2 llvmpipe threads, in the same run:
// - obj.getpixeldata of a 1920 x 1080 object takes at most 1.5x the bare work it cannot do
//   without: a read-back of the object's picture as it is stored (half floats) into memory
//   used again, plus the first touch of a new block of a bare LuaJIT state, made as the
//   program makes the block it hands the script (LuaJIT maps such a block afresh, and where
//   a page fault is dear that touch costs more than the read-back);
// - obj.getpixeldata followed by obj.putpixeldata of the same bytes takes at most 1.5x that
//   plus a bare upload of the picture as it is stored.
// The bare read-back of an 8-bit RGBA frame, the filter plug-ins' yardstick, is printed beside them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ChildRuns.h"
#include "bench/PatternPicture.h"
#include "bench/ScriptStage.h"
#include "bench/Timing.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/CpuAccessBuffer.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/ContextScope.h"
#include "platform/os/Machine.h"
#include "script/LuaInstance.h"

namespace {

using Bench::Clock;
using Bench::median;
using Bench::seconds;
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr std::size_t kBytes = std::size_t(kWidth) * kHeight * 4;
constexpr int kRuns = 20;
constexpr double kGoal = 1.5;

int measure()
{
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
    Media::Direct3DService& d3d = Media::Direct3DService::Get();

    BenchScript::Stage stage;

    // The seconds of one run of the text over a fresh picture; a negative figure when the run
    // fails or loses its picture.
    const auto timed = [&](const char* text) {
        auto instance = stage.engine->createEffectInstance(*stage.effect, stage.context);
        instance->image = Bench::patternPicture(kWidth, kHeight);
        const Clock::time_point start = Clock::now();
        try {
            instance->executeEffect(text);
        } catch (const std::exception& e) {
            std::printf("the script failed: %s\n", e.what());
            return -1.0;
        }
        const double spent = seconds(start);
        if (!instance->image || instance->image->width != kWidth || instance->image->height != kHeight) {
            std::printf("the script lost its picture\n");
            return -1.0;
        }
        return spent;
    };

    Media::RenderBuffer frame(Platform::Gpu::kFormatRgba8Unorm, 1, 0);
    {
        Platform::Gpu::ContextScope scope(*d3d.device);
        frame.createTexture2D(kWidth, kHeight);
    }
    Plugin::LuaModule lua;
    lua.loadModule(BenchScript::kLuaJit);
    Lua::lua_State* state = lua.luaL_newstate();
    const std::unique_ptr<Media::ResourceBuffer> stored = Bench::patternPicture(kWidth, kHeight);
    const std::size_t storedRow = std::size_t(kWidth) * 4 * sizeof(std::uint16_t);
    std::vector<std::uint8_t> halves(storedRow * kHeight);
    std::vector<std::uint8_t> bytes(kBytes);
    // The bare work: the stored picture read back, a new block touched, and the upload.
    const auto bare = [&](double& read, double& upload) {
        Clock::time_point start = Clock::now();
        {
            Media::CpuAccessBuffer staging(kWidth, kHeight, stored->format);
            staging.copyFrom(stored->texture);
            const Media::CpuAccessBuffer::MapScope mapped(staging);
            for (std::uint32_t y = 0; y < kHeight; ++y) {
                std::memcpy(halves.data() + y * storedRow, mapped.data() + std::size_t(y) * mapped.rowPitch(),
                            storedRow);
            }
        }
        void* block = lua.lua_newuserdata(state, kBytes);
        Platform::Os::adviseLargePages(block, kBytes);
        std::memset(block, 0, kBytes);
        read = seconds(start);
        start = Clock::now();
        {
            Platform::Gpu::ContextScope scope(*d3d.device);
            d3d.context->updateSubresource(stored->texture, nullptr, halves.data(),
                                           static_cast<std::uint32_t>(storedRow));
        }
        upload = seconds(start);
        lua.lua_settop(state, 0);
    };

    // Side by side, so that both see the same load of the machine.
    std::vector<double> reads;
    std::vector<double> rounds;
    std::vector<double> bareReads;
    std::vector<double> bareRounds;
    std::vector<double> frameReads;
    for (int i = 0; i < kRuns + 2; ++i) {
        const double read = timed("local d, w, h = obj.getpixeldata('object') assert(w == 1920 and h == 1080)");
        double bareRead = 0.0;
        double bareUpload = 0.0;
        bare(bareRead, bareUpload);
        const double round = timed("local d, w, h = obj.getpixeldata('object') obj.putpixeldata('object', d, w, h)");
        double bareRead2 = 0.0;
        double bareUpload2 = 0.0;
        bare(bareRead2, bareUpload2);
        if (read < 0.0 || round < 0.0) {
            return 2;
        }
        const Clock::time_point start = Clock::now();
        frame.copyToRGBA(bytes.data());
        const double frameRead = seconds(start);
        if (i >= 2) {
            reads.push_back(read);
            bareReads.push_back(bareRead);
            rounds.push_back(round);
            bareRounds.push_back(bareRead2 + bareUpload2);
            frameReads.push_back(frameRead);
        }
    }
    lua.lua_close(state);
    lua.freeModule();

    const double readRatio = median(reads) / median(bareReads);
    const double roundRatio = median(rounds) / median(bareRounds);
    const bool met = readRatio > 0.0 && readRatio <= kGoal && roundRatio > 0.0 && roundRatio <= kGoal;
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("LP_NUM_THREADS=%s: getpixeldata %.2f ms, bare read-back and new block %.2f ms, %.2fx; with "
                "putpixeldata %.2f ms, and bare upload %.2f ms, %.2fx (goal %.1fx)   %s   "
                "(8-bit frame read-back %.2f ms)\n",
                threads ? threads : "(default)", median(reads) * 1e3, median(bareReads) * 1e3, readRatio,
                median(rounds) * 1e3, median(bareRounds) * 1e3, roundRatio, kGoal, met ? "ok" : "GOAL MISSED",
                median(frameReads) * 1e3);
    return met ? 0 : 1;
}

}  // namespace

int main(int /*argc*/, char** argv)
{
    return Bench::runPerThreadCount(argv[0], {"8", "2"}, measure);
}
