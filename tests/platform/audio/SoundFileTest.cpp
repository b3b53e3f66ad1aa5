/*
 * Tests playing a sound file through SDL's disk driver, which writes the device's output to a file
 * instead of to hardware. Each test writes its own small WAV files, starts playback and polls
 * until the sound has ended or a time limit passes. The driver is chosen through environment
 * variables, which have to be set before playback opens the device.
 */
#include "platform/audio/SoundFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A 16-bit stereo PCM WAV of the given length in sample frames.
void writeWav(const fs::path& path, std::uint32_t rate, std::uint32_t frames)
{
    std::ofstream out(path, std::ios::binary);
    // Values go out in the machine's byte order, which fits the little-endian WAV format on a
    // little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // Two channels of two bytes make 4 bytes a frame.
    const std::uint32_t bytes = frames * 4;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's head make 36.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    std::vector<std::int16_t> samples(frames * 2, 1000);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

class SoundFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folders.
        folder = fs::temp_directory_path() / ("soundfile_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        diskFile = folder / "device.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
        // With no delay the driver does not wait between writes.
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    void TearDown() override
    {
        // Playback stops before the folder that holds the device's file is removed.
        Platform::Audio::stopSoundFile();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIODELAY");
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
    fs::path diskFile;
};

TEST_F(SoundFileTest, PlaysTheFileOnItsOwnDevice)
{
    const fs::path wav = folder / "done.wav";
    writeWav(wav, 22050, 2205);
    Platform::Audio::playSoundFile(wav);
    // The process's TERM stays its own while the device is open.
    struct sigaction action {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
    // Waits 5 seconds at most for a sound of a tenth of a second.
    for (int i = 0; i < 500 && Platform::Audio::isSoundFilePlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(Platform::Audio::isSoundFilePlaying());
    Platform::Audio::stopSoundFile();
    // The disk driver wrote at least the sound's 8820 bytes.
    ASSERT_TRUE(fs::exists(diskFile));
    EXPECT_GE(fs::file_size(diskFile), 2205u * 4u);
}

TEST_F(SoundFileTest, ASecondSoundReplacesTheFirst)
{
    const fs::path longWav = folder / "long.wav";
    const fs::path shortWav = folder / "short.wav";
    writeWav(longWav, 8000, 8000 * 60);
    writeWav(shortWav, 8000, 80);
    // Slows the device, so the minute-long sound is still playing when the second one starts.
    setenv("SDL_DISKAUDIODELAY", "50", 1);
    Platform::Audio::playSoundFile(longWav);
    EXPECT_TRUE(Platform::Audio::isSoundFilePlaying());
    Platform::Audio::playSoundFile(shortWav);
    for (int i = 0; i < 500 && Platform::Audio::isSoundFilePlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A minute of sound would still be queued had it not been replaced.
    EXPECT_FALSE(Platform::Audio::isSoundFilePlaying());
}

TEST_F(SoundFileTest, UnreadableFilesRaise)
{
    const fs::path notWav = folder / "text.wav";
    std::ofstream(notWav) << "not a sound";
    for (const fs::path& path : {folder / "missing.wav", notWav}) {
        try {
            Platform::Audio::playSoundFile(path);
            ADD_FAILURE() << path;
        } catch (const std::runtime_error& e) {
            // Searching backwards from position 0 can only match at the start, so this tests the
            // message's prefix.
            EXPECT_EQ(std::string(e.what()).rfind("audio::playSoundFile", 0), 0u) << e.what();
        }
    }
    EXPECT_FALSE(Platform::Audio::isSoundFilePlaying());
}

}  // namespace
