/*
 * Lays out an AVI file front to back and patches its headers as totals become known. open() writes
 * the headers with zero counts and keeps copies of them; writeRange() then appends each frame's
 * picture and sound and notes their chunks in indexEntries. A part that reaches riffLimit is
 * closed and another RIFF part begins, which turns the file into OpenDML; a file that stays in one
 * part has only an idx1 index and its OpenDML blocks remain JUNK. position mirrors the file
 * pointer throughout. finish() comes last, because it writes the closing index, sizes and totals.
 */
#include "plugin/AviFileSaveWriter.h"

#include <algorithm>
#include <cstring>

#include "core/Exception.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"

namespace Plugin {

namespace {

using Media::makeFourCc;

constexpr std::uint32_t kRiff = makeFourCc('R', 'I', 'F', 'F');
constexpr std::uint32_t kList = makeFourCc('L', 'I', 'S', 'T');
constexpr std::uint32_t kJunk = makeFourCc('J', 'U', 'N', 'K');
constexpr std::uint32_t kVideoChunk = makeFourCc('0', '0', 'd', 'b');
constexpr std::uint32_t kAudioChunk = makeFourCc('0', '1', 'w', 'b');
// A 24-byte header and one 16-byte entry per RIFF part, reserved in full because the headers
// cannot grow once frames follow them.
constexpr std::uint32_t kSuperIndexSize = 24 + 16 * AviFileSaveWriter::kMaxRiffCount;
// Three 4-byte fields, odml, dmlh and a length, then the 248 bytes which that length announces: 12
// + 248 = 260.
constexpr std::uint32_t kOdmlSize = 260;
constexpr std::uint32_t kAlignment = 2048;

// Stores the low byte first, as RIFF requires. put32() and put64() build on it, so 0x810 becomes
// the bytes 10 08 00 00.
void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    put16(bytes, at, static_cast<std::uint16_t>(value));
    put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void put64(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value)
{
    put32(bytes, at, static_cast<std::uint32_t>(value));
    put32(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}

std::vector<std::uint8_t> superIndex(std::uint32_t chunkId)
{
    std::vector<std::uint8_t> bytes(kSuperIndexSize, 0);
    put16(bytes, 0, 4);  // wLongsPerEntry; bIndexSubType 0, bIndexType 0: an index of indexes
    put32(bytes, 8, chunkId);
    return bytes;
}

}  // namespace

AviFileSaveWriter::AviFileSaveWriter(const AviFileSaveFormat& format_, std::uint64_t riffLimit_)
    : format(format_), riffLimit(riffLimit_)
{
    Media::BitmapInfoHeader header;
    Media::ImageBuffer::getBitmapInfoHeader(header, format.pixelFormat, format.width, format.height);
    imageSize = header.biSizeImage;
    compression = header.biCompression;
    // Sound is stereo: 16 bits give 2 * 16 / 8 = 4 bytes per sample pair, 32 bits give 8.
    blockAlign = 2 * format.bitsPerSample / 8;
    // Room for one picture and one sound entry per frame; a negative count becomes zero before the
    // cast to an unsigned size.
    indexEntries.reserve(2 * std::size_t(std::max(format.frameCount, 0)) + 2);
}

AviFileSaveWriter::~AviFileSaveWriter() = default;

std::uint32_t AviFileSaveWriter::pixelFormatOf(const std::string& videoType)
{
    if (videoType == "RGBA32bit") {
        return 87;
    }
    if (videoType == "YUY2") {
        return 107;
    }
    if (videoType == "RGBA64bit(KT64)") {
        return 11;
    }
    if (videoType == "RGBA64bit(WV64)") {
        return 10;
    }
    // Any other name, RGB24bit included, ends here. The save code compares against this value to
    // request packed 24-bit rows.
    return 88;
}

void AviFileSaveWriter::audioFormatOf(const std::string& audioType, std::uint32_t& formatTag,
                                      std::uint32_t& bitsPerSample)
{
    const bool floating = audioType == "PCM(float)32bit";
    // Format tags as in a WAVE header: 3 is IEEE float and 1 is integer PCM, which also serves
    // unknown names.
    formatTag = floating ? 3 : 1;
    bitsPerSample = floating ? 32 : 16;
}

void AviFileSaveWriter::writeBytes(const void* data, std::uint32_t count)
{
    file.write(data, count);
    position += count;
}

// Patches bytes that are already written. position stays unchanged and the file pointer goes back
// to it, so the next writeBytes() appends at the end again.
void AviFileSaveWriter::writeAt(std::uint64_t where, const void* data, std::uint32_t count)
{
    file.seek(static_cast<std::int64_t>(where), System::File::Origin::Begin);
    file.write(data, count);
    file.seek(static_cast<std::int64_t>(position), System::File::Origin::Begin);
}

// Returns the place of the type code, because a list's size counts those 4 bytes. The size field
// then lies 4 bytes before the result, where endChunk() expects it; beginChunk() keeps the same
// rule by returning the start of the data.
std::uint64_t AviFileSaveWriter::beginList(std::uint32_t list, std::uint32_t type)
{
    const std::uint32_t header[3] = {list, 0, type};
    writeBytes(header, sizeof(header));
    return position - 4;
}

std::uint64_t AviFileSaveWriter::beginChunk(std::uint32_t id)
{
    const std::uint32_t header[2] = {id, 0};
    writeBytes(header, sizeof(header));
    return position;
}

// Adds no pad byte, so the contents must have an even length. They do here, since writeVideo() and
// writeChunk() pad odd data and the index entries are 8 or 16 bytes.
void AviFileSaveWriter::endChunk(std::uint64_t start)
{
    // RIFF sizes are 32 bits; no list here passes the limit by more than one frame.
    const auto size = static_cast<std::uint32_t>(position - start);
    writeAt(start - 4, &size, 4);
}

void AviFileSaveWriter::writeChunk(std::uint32_t id, const void* data, std::uint32_t count)
{
    // The size field leaves out the pad byte: 5 bytes of data are recorded as 5 but take 8 + 5 + 1
    // = 14 in the file.
    const std::uint32_t header[2] = {id, count};
    writeBytes(header, sizeof(header));
    writeBytes(data, count);
    if (count % 2 != 0) {
        const std::uint8_t pad = 0;
        writeBytes(&pad, 1);
    }
}

AviFileSaveWriter::Block AviFileSaveWriter::writeHeldChunk(std::uint32_t id, std::vector<std::uint8_t> bytes)
{
    Block block;
    // The data begins after the 8-byte chunk header. The kept bytes are edited later and written
    // over the same place, so their length must not change.
    block.position = position + 8;
    block.bytes = std::move(bytes);
    writeChunk(id, block.bytes.data(), static_cast<std::uint32_t>(block.bytes.size()));
    return block;
}

// Changes only the four-character code in front of the data, so a reserved JUNK block comes into
// use without moving anything after it.
void AviFileSaveWriter::renameChunk(std::uint64_t dataStart, std::uint32_t id)
{
    writeAt(dataStart - 8, &id, 4);
}

void AviFileSaveWriter::rewriteBlock(const Block& block)
{
    writeAt(block.position, block.bytes.data(), static_cast<std::uint32_t>(block.bytes.size()));
}

// The 20 bytes are this chunk's 8-byte header and the 12-byte list header after it. At position
// 5000, 5020 % 2048 is 924, so count is 1124 and the list's first chunk lands on 5000 + 8 + 1124 +
// 12 = 6144, which is 3 * 2048. position is even, so count is too, and writeChunk() adds no pad
// byte that would shift the boundary.
void AviFileSaveWriter::writeFiller()
{
    // The first chunk of the "movi" list that follows starts on the boundary.
    const auto count = static_cast<std::uint32_t>(kAlignment - (position + 20) % kAlignment);
    frameBuffer.allocMemory(std::max<std::uint32_t>(frameBuffer.capacity, count));
    std::memset(frameBuffer.data, 0, count);
    writeChunk(kJunk, frameBuffer.data, count);
}

void AviFileSaveWriter::open(const std::wstring& path)
{
    file.open(path, System::File::WRITE_ATOMIC);
    position = 0;
    writeHeaders();
}

void AviFileSaveWriter::writeHeaders()
{
    riffPosition = beginList(kRiff, makeFourCc('A', 'V', 'I', ' '));
    const std::uint64_t hdrl = beginList(kList, makeFourCc('h', 'd', 'r', 'l'));

    std::vector<std::uint8_t> main(56, 0);
    // Microseconds per frame, cut to an integer: scale 1001 and rate 30000 give 33366.
    put32(main, 0, static_cast<std::uint32_t>(double(format.scale) * 1000000.0 / double(format.rate)));
    put32(main, 12, 0x810);  // AVIF_HASINDEX | AVIF_TRUSTCKTYPE
    put32(main, 24, format.sound ? 2 : 1);
    put32(main, 32, format.width);
    put32(main, 36, format.height);
    avih = writeHeldChunk(makeFourCc('a', 'v', 'i', 'h'), std::move(main));

    std::uint64_t strl = beginList(kList, makeFourCc('s', 't', 'r', 'l'));
    std::vector<std::uint8_t> video(64, 0);
    put32(video, 0, makeFourCc('v', 'i', 'd', 's'));
    put32(video, 4, compression);
    put32(video, 20, format.scale);
    put32(video, 24, format.rate);
    put32(video, 56, format.width);
    put32(video, 60, format.height);
    videoStrh = writeHeldChunk(makeFourCc('s', 't', 'r', 'h'), std::move(video));
    Media::BitmapInfoHeader header;
    Media::ImageBuffer::getBitmapInfoHeader(header, format.pixelFormat, format.width, format.height);
    writeChunk(makeFourCc('s', 't', 'r', 'f'), &header, sizeof(header));
    // Readers skip JUNK, so the empty super index does no harm in a file of one part; finishRiff()
    // renames it to indx when a second part is needed.
    videoSuperIndex = writeHeldChunk(kJunk, superIndex(kVideoChunk));
    endChunk(strl);

    if (format.sound) {
        strl = beginList(kList, makeFourCc('s', 't', 'r', 'l'));
        std::vector<std::uint8_t> audio(64, 0);
        put32(audio, 0, makeFourCc('a', 'u', 'd', 's'));
        put32(audio, 4, format.formatTag);
        // Rate divided by scale is the number of samples per second, so the stream length can
        // count samples: 16-bit stereo at 48000 Hz stores 4 and 192000.
        put32(audio, 20, blockAlign);
        put32(audio, 24, blockAlign * format.audioRate);
        put32(audio, 44, blockAlign);
        audioStrh = writeHeldChunk(makeFourCc('s', 't', 'r', 'h'), std::move(audio));
        std::vector<std::uint8_t> wave(18, 0);
        put16(wave, 0, static_cast<std::uint16_t>(format.formatTag));
        put16(wave, 2, 2);
        put32(wave, 4, format.audioRate);
        put32(wave, 8, format.audioRate * blockAlign);
        put16(wave, 12, static_cast<std::uint16_t>(blockAlign));
        put16(wave, 14, static_cast<std::uint16_t>(format.bitsPerSample));
        writeChunk(makeFourCc('s', 't', 'r', 'f'), wave.data(), static_cast<std::uint32_t>(wave.size()));
        audioSuperIndex = writeHeldChunk(kJunk, superIndex(kAudioChunk));
        endChunk(strl);
    }

    std::vector<std::uint8_t> extendedHeader(kOdmlSize, 0);
    put32(extendedHeader, 0, makeFourCc('o', 'd', 'm', 'l'));
    put32(extendedHeader, 4, makeFourCc('d', 'm', 'l', 'h'));
    put32(extendedHeader, 8, 248);
    // While the block is JUNK its first bytes are plain data. Renamed to LIST, they read as the
    // list type odml followed by a dmlh chunk.
    odml = writeHeldChunk(kJunk, std::move(extendedHeader));
    endChunk(hdrl);
    writeFiller();
    moviPosition = beginList(kList, makeFourCc('m', 'o', 'v', 'i'));
}

void AviFileSaveWriter::writeVideo(const Media::ImageBuffer& image)
{
    Media::BitmapInfoHeader header;
    Media::ImageBuffer::getBitmapInfoHeader(header, format.pixelFormat, format.width, format.height);
    const std::uint32_t padded = imageSize + imageSize % 2;
    // Header, picture and pad byte are put together in one buffer and go out in a single write.
    // Asking for at least the present capacity keeps the buffer from shrinking.
    frameBuffer.allocMemory(std::max(frameBuffer.capacity, 8 + padded));
    const std::uint32_t chunk[2] = {kVideoChunk, imageSize};
    std::memcpy(frameBuffer.data, chunk, 8);
    image.convertTo(header, frameBuffer.data + 8);
    if (padded != imageSize) {
        frameBuffer.data[8 + imageSize] = 0;
    }
    // Taken before writeBytes() moves position: the entry must hold the start of the chunk header,
    // from which both kinds of index derive their offsets.
    indexEntries.push_back({position, imageSize, 0, 0});
    largestVideoChunk = std::max(largestVideoChunk, imageSize);
    ++framesWritten;
    writeBytes(frameBuffer.data, 8 + padded);
}

void AviFileSaveWriter::writeAudio(const Media::RawAudioBuffer& block)
{
    const std::uint32_t bytes = block.sampleCount * block.blockAlign;
    indexEntries.push_back({position, bytes, 1, 0});
    largestAudioChunk = std::max(largestAudioChunk, bytes);
    samplesWritten += block.sampleCount;
    writeChunk(kAudioChunk, block.data.data, bytes);
}

void AviFileSaveWriter::endFrame()
{
    // Tested only after a frame's picture and sound are both written, so the two stay in the same
    // part.
    if (position - riffStart >= riffLimit) {
        changeRiffChunk();
    }
}

void AviFileSaveWriter::writeStandardIndex(std::uint16_t stream, Block& super, std::uint32_t duration,
                                           std::uint32_t count)
{
    // The number of used entries is kept in the held block itself. Entry n starts at 24 + 16 * n,
    // so with two in use the third goes to byte 72 - 16 = 56.
    const std::uint32_t inUse = super.bytes[4] | super.bytes[5] << 8 | super.bytes[6] << 16 | super.bytes[7] << 24;
    const std::size_t entry = 24 + 16 * std::size_t(inUse);
    // Nothing of the ix chunk is written yet, so position is where its header will start;
    // rewriteBlock() leaves position alone.
    put64(super.bytes, entry, position);
    put32(super.bytes, entry + 8, 24 + 8 * count);
    put32(super.bytes, entry + 12, duration);
    put32(super.bytes, 4, inUse + 1);
    rewriteBlock(super);

    const std::uint32_t id = stream == 0 ? makeFourCc('i', 'x', '0', '0') : makeFourCc('i', 'x', '0', '1');
    const std::uint64_t base = moviPosition + 4;
    std::vector<std::uint8_t> bytes(24 + 8 * std::size_t(count), 0);
    put16(bytes, 0, 2);
    bytes[3] = 1;  // an index of chunks
    put32(bytes, 4, count);
    put32(bytes, 8, stream == 0 ? kVideoChunk : kAudioChunk);
    put64(bytes, 12, base);
    std::size_t at = 24;
    for (const IndexEntry& index : indexEntries) {
        if (index.stream != stream) {
            continue;
        }
        // Offsets lead to the chunk's data and count from the first byte after the movi code, so
        // the chunk that opens the list gets 8.
        put32(bytes, at, static_cast<std::uint32_t>(index.position + 8 - base));
        put32(bytes, at + 4, index.size | (index.notKeyFrame != 0 ? 0x80000000u : 0));
        at += 8;
    }
    const std::uint64_t start = beginChunk(id);
    writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    endChunk(start);
}

// Closes the current part and brings the headers up to date. The order matters: the standard
// indexes belong inside the movi list and must precede its endChunk(), while idx1 follows that
// list but still lies inside the RIFF part.
void AviFileSaveWriter::finishRiff()
{
    if (extended) {
        if (riffCount == 0) {
            renameChunk(videoSuperIndex.position, makeFourCc('i', 'n', 'd', 'x'));
            if (format.sound) {
                renameChunk(audioSuperIndex.position, makeFourCc('i', 'n', 'd', 'x'));
            }
        }
        const auto videoEntries = static_cast<std::uint32_t>(framesWritten - framesAtRiffStart);
        writeStandardIndex(0, videoSuperIndex, videoEntries, videoEntries);
        if (format.sound) {
            // For sound the duration counts samples and the last argument counts chunks. The
            // chunks are what remains after the pictures, because a frame without sound adds no
            // entry.
            writeStandardIndex(1, audioSuperIndex, static_cast<std::uint32_t>(samplesWritten - samplesAtRiffStart),
                               static_cast<std::uint32_t>(indexEntries.size() - videoEntries));
        }
    }
    endChunk(moviPosition);
    if (riffCount == 0) {
        const std::uint64_t start = beginChunk(makeFourCc('i', 'd', 'x', '1'));
        std::vector<std::uint8_t> bytes(16 * indexEntries.size());
        std::size_t at = 0;
        for (const IndexEntry& index : indexEntries) {
            put32(bytes, at, index.stream == 1 ? kAudioChunk : kVideoChunk);
            put32(bytes, at + 4, 0x10);  // AVIIF_KEYFRAME
            // These offsets count from the movi code itself to the chunk header, so the first
            // chunk has 4, not the 8 of a standard index.
            put32(bytes, at + 8, static_cast<std::uint32_t>(index.position - moviPosition));
            put32(bytes, at + 12, index.size);
            at += 16;
        }
        if (!bytes.empty()) {
            writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        }
        endChunk(start);
    }
    endChunk(riffPosition);

    if (riffCount == 0) {
        // The main header counts the frames of the first part only; the totals over all parts go
        // to odml and the stream headers below.
        put32(avih.bytes, 16, static_cast<std::uint32_t>(framesWritten));
        rewriteBlock(avih);
    }
    if (extended) {
        if (riffCount == 0) {
            renameChunk(odml.position, kList);
        }
        put32(odml.bytes, 12, static_cast<std::uint32_t>(framesWritten));
        rewriteBlock(odml);
    }
    put32(videoStrh.bytes, 32, static_cast<std::uint32_t>(framesWritten));
    put32(videoStrh.bytes, 36, largestVideoChunk);
    rewriteBlock(videoStrh);
    if (format.sound) {
        put32(audioStrh.bytes, 32, static_cast<std::uint32_t>(samplesWritten));
        put32(audioStrh.bytes, 36, largestAudioChunk);
        rewriteBlock(audioStrh);
    }
}

void AviFileSaveWriter::changeRiffChunk()
{
    // Set before finishRiff() so that the part being closed, the first one included, gets its
    // standard indexes.
    extended = true;
    finishRiff();
    // Raised only after finishRiff(), which recognises the first part by a count of 0. The
    // starting marks below must follow too, as the closing code subtracts the old ones.
    ++riffCount;
    riffStart = position;
    framesAtRiffStart = framesWritten;
    samplesAtRiffStart = samplesWritten;
    indexEntries.clear();
    // Each finished part has used one super index entry, so at this count the reserved block is
    // full and another part would have no entry.
    if (riffCount >= kMaxRiffCount) {
        // Every part so far is finished with its headers: keep them.
        file.finish();
        throw System::makeException("Plugin::AviFileSaveFile::changeRiffChunk", "exceeded super index entry max.");
    }
    riffPosition = beginList(kRiff, makeFourCc('A', 'V', 'I', 'X'));
    writeFiller();
    moviPosition = beginList(kList, makeFourCc('m', 'o', 'v', 'i'));
}

void AviFileSaveWriter::finish()
{
    finishRiff();
    file.finish();
}

void AviFileSaveWriter::writeRange(const AviFileSaveSource& source)
{
    for (std::int32_t i = 0; i < source.count; ++i) {
        if (source.aborted()) {
            break;
        }
        source.progress(i, source.count);
        const std::int32_t frame = source.start + i;
        const auto image = source.video(frame);
        if (!image) {
            // The frames before the failed one are completed into a playable file before the
            // exception leaves.
            finish();
            throw System::makeFormattedException("Plugin::AviFileSaveFile::save", "failed to render frame.",
                                                 L"frame = %d", frame);
        }
        writeVideo(*image);
        if (format.sound) {
            if (const auto block = source.audio(frame)) {
                writeAudio(*block);
            }
        }
        endFrame();
    }
    // Reached after an abort as well, so the frames written until then are kept; with no frames at
    // all it still closes the lists and writes an empty idx1.
    finish();
}

}  // namespace Plugin
