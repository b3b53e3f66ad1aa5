// Goals, on llvmpipe (run with LP_NUM_THREADS=2 and 8):
// - obj.getpixel over a whole 256 x 256 object takes at most 2x the same Lua loop
//   calling a trivial C function that returns four numbers, plus one read-back;
// - 10,000 obj.putpixel calls take at most 1.3x a bare loop of the same 10,000
//   put-pixel dispatches (constant block, bind, dispatch, unbind).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/ScriptStage.h"
#include "bench/Timing.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "plugin/RgbaExchange.h"
#include "script/LuaInstance.h"

namespace {

using Clock = Bench::Clock;
using Bench::seconds;
constexpr int kSide = 256;
constexpr int kPuts = 10000;
constexpr double kReadGoal = 2.0;
constexpr double kWriteGoal = 1.3;

// The C function trivial receives nothing but the Lua state, so it reaches the binding through
// this pointer. It is null until main sets it, which must happen before the trivial loop runs.
const Plugin::LuaModule* bareLua = nullptr;

// Pushes 0, 1, 2 and 3. The returned 4 tells Lua how many values on top of the stack are results,
// one for each of r, g, b and a in the loop.
int trivial(Lua::lua_State* state)
{
    for (int k = 0; k < 4; ++k) {
        bareLua->lua_pushinteger(state, k);
    }
    return 4;
}

// Visits 256 x 256 = 65,536 pixels. The bounds are written out in the text, so they must change
// together with kSide.
const std::string kReadLoop = "for y = 0, 255 do for x = 0, 255 do local r, g, b, a = PIXEL(x, y) end end";

// Swaps the single five-letter placeholder for the function to call, so the compared loops differ
// in nothing but the callee: "trivial" gives "... = trivial(x, y) end end".
std::string withCall(const std::string& call)
{
    std::string text = kReadLoop;
    text.replace(text.find("PIXEL"), 5, call);
    return text;
}

}  // namespace

int main()
{
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
    Media::Direct3DService& d3d = Media::Direct3DService::Get();

    BenchScript::Stage stage;

    // Each call makes a new instance and a newly cleared image before the clock starts, so neither
    // is timed. The figure covers executeEffect and the flush after it.
    const auto runWithImage = [&](const std::string& text) {
        auto instance = stage.engine->createEffectInstance(*stage.effect, stage.context);
        instance->image = std::make_unique<Media::ResourceBuffer>(kSide, kSide);
        const float grey[4] = {0.5f, 0.25f, 0.125f, 1.0f};
        instance->image->clear(grey);
        const Clock::time_point start = Clock::now();
        instance->executeEffect(text);
        Platform::Gpu::ContextScope scope(*d3d.device);
        d3d.context->flush();
        return seconds(start);
    };
    // The result is dropped: whatever either call sets up on first use is paid here and not in a
    // measured run.
    runWithImage("obj.getpixel(0, 0) obj.putpixel(0, 0, 0, 1)");

    // Each figure is the best of a few rounds, so a stray pause of the machine does not decide.
    constexpr int kRounds = 5;
    double reads = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        reads = std::min(reads, runWithImage(withCall("obj.getpixel")));
    }

    // One read-back of the same size, as the first read makes it.
    Media::ResourceBuffer source(kSide, kSide);
    double readBack = 1e9;
    Clock::time_point start;
    for (int round = 0; round < kRounds; ++round) {
        start = Clock::now();
        // The destination is allocated inside the timed span, so its cost is part of the read-back
        // figure. A row is 256 x 4 = 1024 bytes.
        auto copy = Media::ImageBuffer::makeShared(Platform::Gpu::kFormatBgra8Unorm, kSide, kSide, kSide * 4);
        Plugin::RgbaExchange::read(source, copy->pixels.data, Plugin::RgbaExchange::Order::Bgra);
        readBack = std::min(readBack, seconds(start));
    }

    Plugin::LuaModule lua;
    lua.loadModule(BenchScript::kLuaJit);
    bareLua = &lua;
    Lua::lua_State* state = lua.luaL_newstate();
    lua.luaL_openlibs(state);
    lua.lua_pushcclosure(state, trivial, 0);
    lua.lua_setfield(state, LUA_GLOBALSINDEX, "trivial");
    const std::string trivialLoop = withCall("trivial");
    double trivialTime = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        start = Clock::now();
        // Loading stays inside the timed span because executeEffect is also handed source text
        // each round. A successful call asks for no results and leaves the stack as it was; a
        // failed one leaves its message on top, which index -1 reads.
        if (lua.luaL_loadstring(state, trivialLoop.c_str()) != 0 || lua.lua_pcall(state, 0, 0, 0) != 0) {
            std::printf("trivial loop failed: %s\n", lua.toString(state, -1));
            return 2;
        }
        trivialTime = std::min(trivialTime, seconds(start));
    }
    // The state is closed first, since lua_close is itself called through the module that is freed
    // next.
    lua.lua_close(state);
    lua.freeModule();

    // Measured in one run, not as the best of several. The pixel moves along rows: i = 10,000
    // gives x = 16 and y = 39.
    const double writes = runWithImage("for i = 1, " + std::to_string(kPuts) +
                                       " do obj.putpixel(i % 256, math.floor(i / 256) % 256, 0xFF0000, 1) end");

    Media::ResourceBuffer target(kSide, kSide);
    Resource::ShaderSet& set = *Resource::ShaderResources::get().set;
    start = Clock::now();
    for (int i = 0; i < kPuts; ++i) {
        // Four floats and four 32-bit integers make 32 bytes; the padding keeps the size at the
        // multiple of 16 that Direct3D requires of constant buffers.
        struct {
            float color[4];
            std::int32_t pos[2];
            std::int32_t blend;
            std::int32_t padding;
        } constant{{1.0f, 0.0f, 0.0f, 1.0f}, {i % kSide, (i / kSide) % kSide}, -1, 0};
        // Entered anew for every put, so the bare loop pays for the scope 10,000 times as well.
        Platform::Gpu::ContextScope scope(*d3d.device);
        std::shared_ptr<Platform::Gpu::Buffer> buffer;
        Media::ConstantBufferCommon::create(buffer, &constant, sizeof constant);
        d3d.context->csSetConstantBuffer(0, buffer);
        d3d.setComputeUnorderedAccessView(0, target);
        set.putPixelShader.dispatch(1, 1, 1);
        d3d.context->csSetUnorderedAccessView(0, nullptr);
    }
    {
        // runWithImage also ends its timing with a flush, so both write figures cover the same end
        // point.
        Platform::Gpu::ContextScope scope(*d3d.device);
        d3d.context->flush();
    }
    const double bareWrites = seconds(start);

    // The goal is already inside this ratio, hence the limit of 1.0 below, while writeRatio is
    // compared with kWriteGoal itself. With a trivial loop of 0.010 s and a read-back of 0.005 s
    // the budget is 0.025 s, and reads of 0.020 s give 0.80.
    const double readRatio = reads / (kReadGoal * trivialTime + readBack);
    const double writeRatio = writes / bareWrites;
    const bool readMet = readRatio <= 1.0;
    const bool writeMet = writeRatio <= kWriteGoal;
    std::printf("getpixel 256x256 %7.4f s   trivial loop %7.4f s   read-back %7.4f s   %5.2f of the budget   %s\n",
                reads, trivialTime, readBack, readRatio, readMet ? "ok" : "GOAL MISSED");
    std::printf("putpixel x%d     %7.4f s   bare dispatches %7.4f s   %5.2fx (goal %.1fx)   %s\n", kPuts, writes,
                bareWrites, writeRatio, kWriteGoal, writeMet ? "ok" : "GOAL MISSED");
    return readMet && writeMet ? 0 : 1;
}
