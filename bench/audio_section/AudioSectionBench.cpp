// The audio section mixing 16 tone objects with distinct gains ("映像再生" volumes 5 % to 80 %) over
// the 1800 frames of a 60 s, 30 fps, 48 kHz scene, every block requested from the audio worker.
// Baseline of the same run: sox mixing the same 16 tones from 16-bit WAV files with the same -v
// gains to the null output. Both run on two processors. Goal: the section within 3 x sox's time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "core/EventService.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/object/MovieOutput.h"
#include "media/AudioBuffer.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderAudioWorker.h"

namespace {

using Clock = Bench::Clock;
using Bench::median;
using Bench::seconds;
constexpr int kTones = 16;
constexpr std::int32_t kRate = 48000;
constexpr std::int32_t kFrames = 1800;
constexpr int kRounds = 5;

// Runs from 0.05 for tone 0 to 0.80 for tone 15. The gains add up to 6.8, so tones of amplitude
// 0.1 mix to a peak of about 0.68 at most, below full scale.
double gainOf(int tone)
{
    return 0.05 * (tone + 1);
}

// One second of a whole-hertz tone, as 16-bit samples turn it: it repeats every second.
std::vector<float> toneTable(int tone)
{
    std::vector<float> table(kRate);
    // 200 Hz to 950 Hz in steps of 50. Whole hertz are needed for the one-second table to repeat
    // without a jump.
    const double hertz = 200.0 + 50.0 * tone;
    for (std::int32_t i = 0; i < kRate; ++i) {
        const double value = 0.1 * std::sin(2.0 * std::numbers::pi * hertz * i / kRate);
        // The value becomes a whole number of 1/32768 steps, which a float holds exactly. writeWav
        // multiplies by 32768 and gets the same integer back, so both sides mix identical samples.
        table[i] = static_cast<float>(std::lround(value * 32767.0)) / 32768.0f;
    }
    return table;
}

// Hands out its tone from memory, as an input does from the audio cache.
class ToneInput : public Effect::EffectBase {
public:
    explicit ToneInput(std::vector<float> table)
        : EffectBase(L"テスト音声", Effect::EffectKind::Input, Effect::EffectMedia::Audio), table_(std::move(table))
    {
    }
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    void preInputAudio(Render::RenderAudioTargetObject&) override {}
    std::unique_ptr<Media::AudioBuffer> inputAudio(Render::RenderAudioTargetObject& context) override
    {
        auto block = std::make_unique<Media::AudioBuffer>();
        block->resize(context.sampleCount, 2);
        float* left = block->getChannelData(0);
        float* right = block->getChannelData(1);
        // The offset is reduced to a place within the one-second table.
        std::int64_t at = context.offsetInObject % kRate;
        for (std::int32_t i = 0; i < context.sampleCount;) {
            // Copies up to the end of the table, then goes on from its start. A block of 1600
            // samples starting at 47000 would take 1000 samples and then 600.
            const auto run = static_cast<std::int32_t>(std::min<std::int64_t>(context.sampleCount - i, kRate - at));
            std::copy_n(table_.data() + at, run, left + i);
            std::copy_n(table_.data() + at, run, right + i);
            i += run;
            at = 0;
        }
        return block;
    }

private:
    std::vector<float> table_;
};

// Writes a 44-byte header and 60 seconds of 16-bit stereo. The integers go out in the host's byte
// order, so the host must be little-endian, as WAV is.
void writeWav(const std::filesystem::path& path, const std::vector<float>& table)
{
    const std::uint32_t frames = std::uint32_t(kRate) * (kFrames / 30);
    const std::uint32_t bytes = frames * 4;
    std::ofstream out(path, std::ios::binary);
    auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts everything after its own field: 36 more header bytes plus the samples,
    // here 36 + 11,520,000.
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(kRate);
    put32(kRate * 4);
    put16(4);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    std::vector<std::int16_t> second(std::size_t(kRate) * 2);
    for (std::int32_t i = 0; i < kRate; ++i) {
        // Both channels carry the same sample, as in ToneInput.
        second[2 * i] = second[2 * i + 1] = static_cast<std::int16_t>(std::lround(table[i] * 32768.0f));
    }
    // The same second is written 60 times, which only works because the tone repeats every second.
    for (std::uint32_t s = 0; s < frames / kRate; ++s) {
        out.write(reinterpret_cast<const char*>(second.data()), std::streamsize(second.size() * 2));
    }
}

// Every block of the scene, requested at once; returns the seconds until the last arrived.
double renderAll(Render::RenderAudioWorker& worker, std::int32_t sceneId, double& check)
{
    // The callbacks hold `last` and `sum` by reference, and the wait below ends with the last
    // frame's callback. This relies on the worker answering one block at a time and in the order
    // requested.
    std::promise<void> last;
    double sum = 0.0;
    const auto start = Clock::now();
    for (std::int32_t f = 0; f < kFrames; ++f) {
        worker.requestRenderingAudio(Render::RenderTaskType::Single, sceneId, f,
                                     [&, f](std::int32_t, Media::AudioBuffer& block) {
                                         // Adds one sample from each block, a different one from
                                         // frame to frame, so that every block is read.
                                         sum += block.getChannelData(0)[f % block.sampleCount];
                                         if (f == kFrames - 1) {
                                             last.set_value();
                                         }
                                     });
    }
    last.get_future().wait();
    const double elapsed = seconds(Clock::now() - start);
    check = sum;
    return elapsed;
}

// Checks the mix first, then times the section and sox in turn. Returns 0 when the goal is met, 1
// when the check or the setup fails and 2 when the goal is missed.
int measure()
{
    // The holders are declared before the scene and the worker, so they are destroyed after them.
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> editHolder;
    auto& edit = *System::Singleton<Edit::EditService>::getInstance();

    auto scene = std::make_shared<Edit::Scene>(7, 7);
    scene->videoRate = 30;
    scene->videoScale = 1;
    scene->audioRate = kRate;
    std::vector<std::vector<float>> tables;
    for (int t = 0; t < kTones; ++t) {
        tables.push_back(toneTable(t));
        auto object = std::make_shared<Edit::Object>(t, 0, kFrames - 1);
        object->effects.list.push_back(std::make_shared<ToneInput>(tables.back()));
        auto output = std::make_shared<Effect::MovieOutput>();
        // The volume is a percentage: gain 0.05 is set as 5.
        output->volume.setValueAt(gainOf(t) * 100.0, 0);
        object->effects.list.push_back(output);
        scene->layers.ensureLayer(t).objects.push_back(object);
        scene->layers.lastLayer = t;
    }
    scene->layers.lastFrame = kFrames - 1;
    // Requests name the scene by its id, so it has to be in the project before the worker is asked
    // for it.
    edit.project.scenes[scene->id] = scene;

    // The mix of frame 1000, sample 17, worked out plainly.
    double expected = 0.0;
    for (int t = 0; t < kTones; ++t) {
        // Frame 1000 starts at sample 1,600,000, as a frame is 48000 / 30 = 1600 samples. Adding
        // 17 and reducing to one second gives table index 16017.
        expected += gainOf(t) * tables[t][(1000 * 1600 + 17) % kRate];
    }
    Render::RenderAudioWorker worker(edit);
    std::promise<float> probe;
    worker.requestRenderingAudio(Render::RenderTaskType::Single, scene->id, 1000,
                                 [&](std::int32_t, Media::AudioBuffer& block) {
                                     // Reads the right channel, while renderAll reads the left;
                                     // the tones are equal in both, so one expected value serves.
                                     probe.set_value(block.getChannelData(1)[17]);
                                 });
    const float got = probe.get_future().get();
    if (std::fabs(got - expected) > 1e-5) {
        std::printf("the section mixed %.6f where the tones give %.6f\n", got, expected);
        return 1;
    }

    std::vector<double> ours;
    double check = 0.0;
    // A first pass outside the measurements, so that one-time costs don't count.
    renderAll(worker, scene->id, check);
    for (int i = 0; i < kRounds; ++i) {
        ours.push_back(renderAll(worker, scene->id, check));
    }
    // The worker is stopped before sox starts, so the two sides don't compete for the processors.
    worker.stop();

    // mkdtemp replaces the X's in place, so this must be a writable array. `folder` points into
    // it.
    char pattern[] = "/tmp/qv-audio-section-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) {
        std::printf("no scratch folder\n");
        return 1;
    }
    std::string command = "sox -V1 -m";
    for (int t = 0; t < kTones; ++t) {
        const auto path = std::filesystem::path(folder) / ("tone" + std::to_string(t) + ".wav");
        writeWav(path, tables[t]);
        char gain[32];
        // Two decimals give these gains in full, since they are multiples of 0.05.
        std::snprintf(gain, sizeof gain, "%.2f", gainOf(t));
        command += std::string(" -v ") + gain + " '" + path.string() + "'";
    }
    command += " -n";
    std::vector<double> sox;
    // This untimed run matches the section's first pass and shows whether sox works at all; any
    // failure ends the rounds.
    int soxStatus = std::system(command.c_str());
    for (int i = 0; i < kRounds && soxStatus == 0; ++i) {
        const auto start = Clock::now();
        soxStatus = std::system(command.c_str());
        sox.push_back(seconds(Clock::now() - start));
    }
    // Removed before the status is checked, so a failed run leaves no files behind.
    std::filesystem::remove_all(folder);
    if (soxStatus != 0) {
        std::printf("sox failed (%d)\n", soxStatus);
        return 1;
    }

    const double section = median(ours);
    const double baseline = median(sox);
    const double ratio = section / baseline;
    std::printf("16 tones, 60 s at 30 fps and 48 kHz: section %.3f s, sox -m %.3f s = %.2f x (goal: at most 3) %s\n",
                section, baseline, ratio, ratio <= 3.0 ? "met" : "MISSED");
    std::fflush(stdout);
    return ratio <= 3.0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // The program runs itself again: the first process only starts a second one under taskset with
    // this variable set, and that one measures. The sox processes it starts inherit the same two
    // processors.
    if (std::getenv("QV_BENCH_CHILD")) {
        return measure();
    }
    // Two processors, for the section and for sox alike.
    const std::string command = std::string("QV_BENCH_CHILD=1 taskset -c 0,1 '") + argv[0] + "'";
    (void)argc;
    // Any failure of the child, a missed goal included, becomes exit status 1.
    return std::system(command.c_str()) == 0 ? 0 : 1;
}
