#include "plugin/WaveFileReader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>

#include "core/CacheService.h"
#include "core/Exception.h"
#include "core/Log.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "media/RiffFile.h"

using namespace std::string_literals;

namespace Plugin {

namespace {

constexpr const char* kParsePlace = "Plugin::WaveFileReader::WavFileInput::FileParse::open";
constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kMsAdpcm = 2;
constexpr std::uint16_t kImaAdpcm = 0x11;
constexpr std::uint16_t kExtensible = 65534;
// One block is one second in one shared buffer: rates above this would make a
// header's claim take gigabytes.
constexpr std::uint32_t kMaxSampleRate = 768000;

// The tail shared by the published PCM and IEEE-float sub-format identifiers.
constexpr std::uint8_t kSubFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                             0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t read16(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

std::uint32_t read32(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return std::uint32_t(read16(bytes, offset)) | std::uint32_t(read16(bytes, offset + 2)) << 16;
}

}  // namespace

WaveFileReader::WaveFileReader()
    : InputPlugin(L"Wave File Reader", L"WavFile (*.wav)\0*.wav\0\0"s, L"", ReadsAudio)
{
}

std::shared_ptr<InputFile> WaveFileReader::createInputFile(const std::wstring& path, std::int32_t)
{
    auto file = std::make_shared<WavFileInput>();
    return file->open(path) ? file : nullptr;
}

WaveFileReader::WavFileInput::WavFileInput() = default;
WaveFileReader::WavFileInput::~WavFileInput() = default;

bool WaveFileReader::WavFileInput::parse(const std::wstring& path)
{
    System::File file;
    file.open(path, System::File::READ);
    Media::RiffFile riff(file);
    Media::RiffFile::Chunk form;
    if (!riff.getRiffChunk(Media::makeFourCc('W', 'A', 'V', 'E'), form)) {
        throw System::makeException(kParsePlace, "WAVE chunk not found.");
    }
    Media::RiffFile::Chunk chunk;
    if (!riff.findChunk(form, Media::makeFourCc('f', 'm', 't', ' '), chunk)) {
        throw System::makeException(kParsePlace, "fmt chunk not found.");
    }
    if (chunk.size > 65535) {
        System::Log::info(kParsePlace, "invalid wav fmt size.");
        return false;
    }
    // A record shorter than its fields is not read past its end.
    if (chunk.size < 16) {
        return false;
    }
    format.resize(chunk.size);
    file.seek(static_cast<std::int64_t>(chunk.start), System::File::Origin::Begin);
    file.readBlock(format.data(), chunk.size);
    formatTag = read16(format, 0);
    if (formatTag == kExtensible) {
        if (format.size() < 18 || read16(format, 16) < 22 || format.size() < 40) {
            return false;
        }
        const std::uint32_t subFormat = read32(format, 24);
        if (std::memcmp(format.data() + 28, kSubFormatTail, sizeof(kSubFormatTail)) == 0
            && (subFormat == kPcm || subFormat == kFloat)) {
            formatTag = static_cast<std::uint16_t>(subFormat);
        }
    }
    if (!riff.findChunk(form, Media::makeFourCc('d', 'a', 't', 'a'), chunk)) {
        throw System::makeException(kParsePlace, "data chunk not found.");
    }
    dataStart = chunk.start;
    const std::uint64_t declaredSize = chunk.size;
    // A cut file holds less than its header says; only what is there is read.
    const std::uint64_t fileSize = file.getSize();
    dataSize = std::min<std::uint64_t>(declaredSize, fileSize > dataStart ? fileSize - dataStart : 0);
    channelCount = read16(format, 2);
    sampleRate = static_cast<std::int32_t>(std::min<std::uint32_t>(read32(format, 4), 0x7FFFFFFF));
    bitsPerSample = read16(format, 14);
    const std::int64_t frameBytes = std::int64_t(channelCount) * bitsPerSample / 8;
    blockAlign = read16(format, 12) != 0 ? read16(format, 12) : static_cast<std::int32_t>(frameBytes);
    // The byte rate is only a writer's estimate (ffmpeg writes 16000 for ADPCM at
    // any rate), so lengths and positions come from blocks and their samples.
    if (blockAlign == 0 || channelCount == 0) {
        return false;
    }
    samplesPerBlock = blockSamples();
    if (samplesPerBlock < 0) {
        throw System::makeException(kParsePlace, "invalid wav block size.");
    }
    const std::uint64_t blocks = dataSize / std::uint64_t(blockAlign);
    if (formatTag == kPcm || formatTag == kFloat) {
        audioSampleCount = static_cast<std::int64_t>(blocks);
    } else {
        std::uint32_t factCount = 0;
        Media::RiffFile::Chunk fact;
        Media::RiffFile::Chunk search = form;
        search.cursor = form.start;
        if (riff.findChunk(search, Media::makeFourCc('f', 'a', 'c', 't'), fact) && fact.size >= 4) {
            std::uint8_t count[4];
            file.seek(static_cast<std::int64_t>(fact.start), System::File::Origin::Begin);
            file.readBlock(count, sizeof(count));
            factCount = std::uint32_t(count[0]) | std::uint32_t(count[1]) << 8 | std::uint32_t(count[2]) << 16
                        | std::uint32_t(count[3]) << 24;
        }
        if (samplesPerBlock != 0) {
            // A writer pads the last block; a count beyond the blocks the chunk
            // declares is a header that cannot be right.
            const std::uint64_t declaredBlocks = (declaredSize + std::uint64_t(blockAlign) - 1) / std::uint64_t(blockAlign);
            if (factCount > declaredBlocks * std::uint64_t(samplesPerBlock)) {
                throw System::makeException(kParsePlace, "invalid wav sample count.");
            }
            const std::uint64_t held = blocks * std::uint64_t(samplesPerBlock);
            audioSampleCount = static_cast<std::int64_t>(factCount != 0 ? std::min<std::uint64_t>(factCount, held) : held);
        } else {
            // Without a known block length only the count a writer states can be trusted.
            audioSampleCount = blocks != 0 ? factCount : 0;
        }
    }
    flags = HasAudio;
    return true;
}

std::int32_t WaveFileReader::WavFileInput::blockSamples() const
{
    if (formatTag == kPcm || formatTag == kFloat) {
        return 1;
    }
    const std::int32_t align = blockAlign;
    if (formatTag == kMsAdpcm || formatTag == kImaAdpcm) {
        // After a header a channel (a predictor, a delta and two samples for MS,
        // one sample and a step index for IMA) come packed codes: MS in nibbles,
        // IMA in groups of `bits` bytes a channel holding eight samples each.
        const std::int32_t header = (formatTag == kMsAdpcm ? 7 : 4) * channelCount;
        if (format.size() < 20 || read16(format, 16) < 2 || align <= header
            || (formatTag == kImaAdpcm && (bitsPerSample < 2 || bitsPerSample > 5))) {
            return -1;
        }
        const std::int32_t derived = formatTag == kMsAdpcm
                                         ? (align - header) * 2 / channelCount + 2
                                         : (align - header) / (bitsPerSample * channelCount) * 8 + 1;
        return read16(format, 18) == derived ? derived : -1;
    }
    // Fixed-size codes (a-law, mu-law and the like) hold whole samples in a block.
    // Both are any 16-bit number: their product passes 32 bits.
    const std::int64_t frameBits = std::int64_t(bitsPerSample) * channelCount;
    return frameBits > 0 && align * 8 % frameBits == 0 ? static_cast<std::int32_t>(align * 8 / frameBits) : 0;
}

bool WaveFileReader::WavFileInput::open(const std::wstring& path)
{
    try {
        if (!parse(path)) {
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    if (audioSampleCount == 0 || channelCount == 0 || channelCount > 2 || sampleRate <= 0
        || std::uint32_t(sampleRate) > kMaxSampleRate) {
        return false;
    }
    if (formatTag == kPcm || formatTag == kFloat) {
        audioFormatTag = formatTag;
    } else if (formatTag != kExtensible) {
        static std::once_flag registered;
        try {
            std::call_once(registered, &Media::AudioDecompressor::registerDrivers);
            decompressor = std::make_unique<Media::AudioDecompressor>();
            decompressor->sourceFormat.allocMemory(static_cast<std::uint32_t>(format.size()));
            std::memcpy(decompressor->sourceFormat.data, format.data(), format.size());
            Media::WaveFormat& target = decompressor->targetFormat;
            target.formatTag = kPcm;
            target.channels = static_cast<std::uint16_t>(channelCount);
            target.samplesPerSec = static_cast<std::uint32_t>(sampleRate);
            target.bitsPerSample = 16;
            target.blockAlign = static_cast<std::uint16_t>(channelCount * 2);
            target.avgBytesPerSec = target.blockAlign * target.samplesPerSec;
            if (!decompressor->open()) {
                return false;
            }
        } catch (const std::exception&) {
            return false;
        }
        audioFormatTag = kPcm;
        bitsPerSample = 16;
    } else {
        return false;
    }
    const bool usable = (audioFormatTag == kPcm && (bitsPerSample == 16 || bitsPerSample == 24))
                        || (audioFormatTag == kFloat && bitsPerSample == 32);
    // Direct reads copy whole sample frames, so the stored frame must be the output's.
    if (!usable || (!decompressor && blockAlign != channelCount * bitsPerSample / 8)) {
        return false;
    }
    try {
        audioHandle.open(path, System::File::READ);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::shared_ptr<Media::AudioBlockBuffer> WaveFileReader::WavFileInput::readAudio(std::int32_t block)
{
    if (!audioHandle.isOpen()) {
        return nullptr;
    }
    if (Cache::audioInputBuffer == nullptr) {
        throw System::makeException("Plugin::WaveFileReader::WavFileInput::readAudio", "no audio read buffer.");
    }
    Cache::WorkBuffer& buffer = *Cache::audioInputBuffer;
    std::lock_guard lock(buffer.mutex);
    buffer.formatTag = static_cast<std::uint32_t>(audioFormatTag);
    buffer.bitsPerSample = static_cast<std::uint32_t>(bitsPerSample);
    buffer.channels = static_cast<std::uint32_t>(channelCount);
    buffer.sampleCount = static_cast<std::uint32_t>(sampleRate);
    const std::uint32_t size = static_cast<std::uint32_t>(channelCount * bitsPerSample / 8) * std::uint32_t(sampleRate);
    buffer.bytes.allocMemory((size + 31) & ~31u);
    buffer.bytes.size = size;
    std::memset(buffer.bytes.data, 0, buffer.bytes.capacity);
    // Only the samples the header counts are sound; what a writer padded the last block with stays silent.
    const std::int64_t first = std::int64_t(block) * sampleRate;
    const std::int64_t frames = block < 0 ? 0 : std::clamp<std::int64_t>(audioSampleCount - first, 0, sampleRate);
    if (decompressor) {
        readDecoded(block, buffer.bytes.data, static_cast<std::uint32_t>(frames) * std::uint32_t(channelCount) * 2);
    } else if (frames > 0) {
        const std::uint64_t position = std::uint64_t(first) * std::uint64_t(blockAlign);
        audioHandle.seek(static_cast<std::int64_t>(dataStart + position), System::File::Origin::Begin);
        audioHandle.readBlock(buffer.bytes.data, static_cast<std::uint32_t>(frames) * std::uint32_t(blockAlign));
    }
    return std::make_shared<Media::AudioBlockBuffer>(buffer);
}

void WaveFileReader::WavFileInput::readDecoded(std::int32_t block, std::uint8_t* out, std::uint32_t needed)
{
    std::uint64_t position = 0;
    std::uint64_t skip = 0;
    if (needed > 0 && block == lastBlock + 1) {
        // Sequential blocks continue the decoder instead of seeking.
        position = nextSourcePosition;
        const std::uint32_t taken = decompressor->copyDecoded(out, needed);
        out += taken;
        needed -= taken;
    } else {
        decompressor->discardSource();
        if (needed == 0) {
            lastBlock = block;
            nextSourcePosition = dataSize;
            return;
        }
        // Start at the block that holds the first sample and drop the samples before it.
        const std::uint64_t firstSample = std::uint64_t(sampleRate) * std::uint64_t(block);
        const std::uint64_t blocks = dataSize / std::uint64_t(blockAlign);
        std::uint64_t firstBlock = 0;
        if (samplesPerBlock != 0) {
            firstBlock = firstSample / std::uint64_t(samplesPerBlock);
            skip = firstSample % std::uint64_t(samplesPerBlock) * std::uint64_t(channelCount) * 2;
        } else if (audioSampleCount != 0) {
            // Blocks of unknown length are taken as equally long.
            firstBlock = firstSample * blocks / std::uint64_t(audioSampleCount);
        }
        position = firstBlock * std::uint64_t(blockAlign);
    }
    lastBlock = block;
    // About a second of whole blocks at a time, as much as the source buffer takes.
    const std::uint64_t align = std::uint64_t(blockAlign);
    const std::uint64_t perSecond = samplesPerBlock != 0 ? std::uint64_t(sampleRate) / std::uint64_t(samplesPerBlock)
                                    : dataSize / align * std::uint64_t(sampleRate) / std::uint64_t(audioSampleCount);
    const std::uint64_t second = (perSecond + 1) * align;
    while (needed > 0) {
        const std::uint64_t room = (decompressor->sourceBuffer.size - decompressor->sourcePending) / align * align;
        const std::uint64_t end = std::min(dataSize, position + std::max(std::min(second, room), align));
        if (end <= position) {
            break;
        }
        const auto count = static_cast<std::uint32_t>(end - position);
        std::uint8_t* into = decompressor->insertSourceData(count);
        audioHandle.seek(static_cast<std::int64_t>(dataStart + position), System::File::Origin::Begin);
        audioHandle.readBlock(into, count);
        position = end;
        nextSourcePosition = end;
        decompressor->decode();
        const auto dropped = static_cast<std::uint32_t>(std::min<std::uint64_t>(skip, decompressor->decodedRemaining));
        decompressor->takeDecoded(dropped);
        skip -= dropped;
        const std::uint32_t taken = decompressor->copyDecoded(out, needed);
        out += taken;
        needed -= taken;
    }
}

}  // namespace Plugin
