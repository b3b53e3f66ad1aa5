/*
 * Feeds IMA ADPCM blocks to the audio decompressor and compares the PCM it returns with what
 * ffmpeg decodes from the same stream. A test sets the source and target formats, opens the
 * adapter, copies bytes to the place insertSourceData returns, then calls decode and takes the
 * output. Whole blocks are decoded and a remainder waits in the source buffer, so the order of
 * these calls matters. The ffmpeg program must be installed to make the stream.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "FileText.h"
#include "MessageOf.h"
#include "media/AudioDecompressor.h"

namespace {

namespace fs = std::filesystem;

// The bodies of the fmt and data chunks, and the 16-bit PCM expected from them.
struct Stream {
    std::string format;
    std::string data;
    std::string reference;
};

// An IMA ADPCM stereo stream as ffmpeg writes it, and ffmpeg's own decode of it.
Stream imaStream()
{
    const char* home = std::getenv("HOME");
    const fs::path folder = fs::path(home != nullptr ? home : "/tmp");
    const fs::path wav = folder / "adapter.wav";
    const fs::path s16 = folder / "adapter.s16";
    EXPECT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=700:sample_rate=8000:duration=1 -ac 2 "
                           "-c:a adpcm_ima_wav " + wav.string() + " && ffmpeg -v error -y -i " + wav.string()
                           + " -f s16le " + s16.string()).c_str()),
              0);
    const std::string file = TestSupport::readText(wav);
    // A chunk is a four-byte name, a four-byte length and then the body, hence the offsets 4 and 8
    // below.
    const std::size_t fmt = file.find("fmt ");
    const std::size_t data = file.find("data");
    std::uint32_t fmtSize = 0;
    std::uint32_t dataSize = 0;
    std::memcpy(&fmtSize, &file[fmt + 4], 4);
    std::memcpy(&dataSize, &file[data + 4], 4);
    return {file.substr(fmt + 8, fmtSize), file.substr(data + 8, dataSize), TestSupport::readText(s16)};
}

void openFor(Media::AudioDecompressor& adapter, const std::string& format)
{
    adapter.sourceFormat.allocMemory(std::uint32_t(format.size()));
    std::memcpy(adapter.sourceFormat.data, format.data(), format.size());
    // At 4 bytes a frame, 8000 frames a second make 32000 bytes.
    adapter.targetFormat = {1, 2, 8000, 32000, 4, 16, 0};
    ASSERT_TRUE(adapter.open());
}

std::uint16_t blockAlignOf(const std::string& format)
{
    std::uint16_t align = 0;
    // The block size sits at byte 12 of the wave format record, after fields of 2, 2, 4 and 4
    // bytes.
    std::memcpy(&align, &format[12], 2);
    return align;
}

// One and a half blocks decode one block; the half stays at the start of the
// source buffer and completes with the next bytes.
TEST(AudioDecompressorTest, KeepsAPartialBlockForTheNextDecode)
{
    const Stream s = imaStream();
    Media::AudioDecompressor adapter;
    openFor(adapter, s.format);
    const std::uint32_t align = blockAlignOf(s.format);
    // insertSourceData counts the bytes as pending at once and returns where they go, so they must
    // be copied in before decode runs.
    std::memcpy(adapter.insertSourceData(align + align / 2), s.data.data(), align + align / 2);
    adapter.decode();
    EXPECT_EQ(adapter.sourcePending, align / 2);
    EXPECT_EQ(std::memcmp(adapter.sourceBuffer.data, s.data.data() + align, align / 2), 0);
    std::string decoded(reinterpret_cast<const char*>(adapter.decodedData()), adapter.decodedRemaining);
    // Each channel's 4-byte header carries one sample and every other byte two. A block of 1024
    // bytes would give 1016 * 4 + 4 = 4068 bytes.
    EXPECT_EQ(decoded.size(), (align - 4 * 2) * 2 * 2 + 2 * 2);  // samples of one stereo block, 16 bits each
    // Takes the first block away so that the next append adds new output alone.
    adapter.takeDecoded(adapter.decodedRemaining);

    // The waiting half and these one and a half blocks make exactly two, so nothing stays pending.
    std::memcpy(adapter.insertSourceData(align + align / 2), s.data.data() + align + align / 2, align + align / 2);
    adapter.decode();
    EXPECT_EQ(adapter.sourcePending, 0u);
    decoded.append(reinterpret_cast<const char*>(adapter.decodedData()), adapter.decodedRemaining);
    ASSERT_LE(decoded.size(), s.reference.size());
    EXPECT_TRUE(decoded == s.reference.substr(0, decoded.size()));
    EXPECT_EQ(decoded.size(), 3 * ((align - 8) * 2 * 2 + 4));
}

// More bytes than the source buffer holds raise and leave the pending bytes as they were.
TEST(AudioDecompressorTest, OverflowRaisesAndKeepsThePendingBytes)
{
    const Stream s = imaStream();
    Media::AudioDecompressor adapter;
    openFor(adapter, s.format);
    EXPECT_EQ(adapter.sourceBuffer.size, 64000u);
    std::memcpy(adapter.insertSourceData(100), s.data.data(), 100);
    // With 100 bytes pending this asks for one byte more than fits; the request for size - 100
    // below fills the buffer exactly and is accepted.
    EXPECT_EQ(TestSupport::messageOf([&] { adapter.insertSourceData(adapter.sourceBuffer.size - 99); }),
              "not enough source buffer.\n\n[Place]\nMedia::AudioDecompressor::insertSourceData()");
    EXPECT_EQ(adapter.sourcePending, 100u);
    EXPECT_EQ(std::memcmp(adapter.sourceBuffer.data, s.data.data(), 100), 0);
    adapter.insertSourceData(adapter.sourceBuffer.size - 100);
    EXPECT_EQ(adapter.sourcePending, adapter.sourceBuffer.size);
}

TEST(AudioDecompressorTest, UnknownTagDoesNotOpen)
{
    Media::AudioDecompressor adapter;
    // The length 4 is given because the literal contains a zero byte, where a plain conversion
    // would stop.
    const std::string record = std::string("\xEF\xBE\x02\x00", 4) + std::string(14, '\0');
    adapter.sourceFormat.allocMemory(std::uint32_t(record.size()));
    std::memcpy(adapter.sourceFormat.data, record.data(), record.size());
    EXPECT_FALSE(adapter.open());
    // Nothing is decoded before an open.
    adapter.decode();
    EXPECT_EQ(adapter.decodedRemaining, 0u);
}

}  // namespace
