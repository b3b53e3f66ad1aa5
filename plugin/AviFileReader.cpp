/*
 * Opens AVI files and hands out their pictures and one-second audio blocks. FileParse goes through
 * the RIFF chunks once: the stream headers set the flags, sizes and rates, then the indexes fill
 * videoIndex and audioIndex, by which the later reads find their data. After the parse, openVideo
 * and openAudio choose between stored data and a decoder and may drop their stream; one usable
 * stream is enough. readVideo and readAudio work in shared buffers under a lock and remember their
 * last position, so that reading forward with a decoder can continue where it stopped.
 */
#include "plugin/AviFileReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "core/CacheService.h"
#include "core/Exception.h"
#include "core/Log.h"
#include "media/AudioBuffer.h"
#include "media/RiffFile.h"
#include "platform/image/ImageFile.h"

namespace Plugin {

namespace {

using Media::makeFourCc;
using Chunk = Media::RiffFile::Chunk;

constexpr std::uint32_t kYuy2 = makeFourCc('Y', 'U', 'Y', '2');
constexpr std::uint32_t kKt64 = makeFourCc('K', 'T', '6', '4');
constexpr std::uint32_t kWv64 = makeFourCc('W', 'V', '6', '4');
constexpr std::uint16_t kExtensible = 65534;
// Upper bound for one second of audio, 67,108,864 bytes. openAudio refuses a stream above it,
// which also keeps the int product for the block size in readAudio within range.
constexpr std::uint64_t kMaxBlockBytes = std::uint64_t(64) << 20;
// Entries read at a time from an index, so that a count never sizes memory by itself.
constexpr std::uint32_t kIndexBatch = 4096;

const char* const kParsePlace = "Plugin::AviFileInput::FileParse::open";

// Folds only the letters a to z, byte by byte, so digits, blanks and zero bytes of a code stay as
// they are: "yuy2" becomes "YUY2". Handlers written in either case then match the constants above.
std::uint32_t upperCode(std::uint32_t code)
{
    std::uint32_t result = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t byte = (code >> (8 * i)) & 0xFF;
        if (byte >= 'a' && byte <= 'z') {
            byte -= 'a' - 'A';
        }
        result |= byte << (8 * i);
    }
    return result;
}

// Zero and the two spellings of "DIB", in either case, stand for uncompressed RGB, so callers can
// treat them as compression 0.
bool countsAsZero(std::uint32_t code)
{
    const std::uint32_t upper = upperCode(code);
    return upper == 0 || upper == makeFourCc('D', 'I', 'B', ' ') || upper == makeFourCc('\0', 'D', 'I', 'B');
}

// Little-endian and put together from single bytes, as in the two readers below, so p needs no
// alignment: the bytes 0x34, 0x12 give 0x1234. The caller must know that the bytes exist.
std::uint16_t read16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t read32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint64_t read64(const std::uint8_t* p)
{
    return std::uint64_t(read32(p)) | std::uint64_t(read32(p + 4)) << 32;
}

// The first two characters of a chunk code name its stream and sit in the low half; the upper half
// holds the kind of data.
std::uint16_t streamCodeOf(std::uint32_t chunkCode)
{
    return static_cast<std::uint16_t>(chunkCode & 0xFFFF);
}

// Sizes here are at most the frame budget, so the rounding stays within 32 bits.
std::uint32_t roundUp32(std::uint32_t bytes)
{
    return static_cast<std::uint32_t>((std::uint64_t(bytes) + 31) & ~std::uint64_t(31));
}

// Rows are padded to 4 bytes: 101 pixels of 24 bits take 303 bytes, padded to 304, so ten rows
// take 3040. The 64-bit result lets frameLayoutAllowed compare it with the frame budget before
// openVideo narrows it to 32 bits.
std::uint64_t dibImageSize(std::uint32_t width, std::uint32_t height, std::uint32_t bitCount)
{
    const std::uint64_t row = ((std::uint64_t(width) * bitCount / 8) + 3) & ~std::uint64_t(3);
    return row * height;
}

// The pixel format of frames in the layouts that writers make (uncompressed RGB
// of 24 or 32 bits, "YUY2" of 16, "KT64" and "WV64" of 64); 0 for any other.
std::int32_t pixelFormatOf(std::uint32_t compression, std::uint32_t bitCount)
{
    switch (compression) {
    case 0: return bitCount == 32 ? 87 : bitCount == 24 ? 88 : 0;
    case kYuy2: return bitCount == 16 ? 107 : 0;
    case kKt64: return bitCount == 64 ? 11 : 0;
    case kWv64: return bitCount == 64 ? 10 : 0;
    default: return 0;
    }
}

}  // namespace

// The parse of one open: the chunk cursors and what the headers said.
class AviFileInput::FileParse {
public:
    explicit FileParse(AviFileInput& input) : input_(input), riffFile_(file_) {}

    // The order matters: the stream headers decide the flags, stream codes and super index
    // positions that buildIndexes works by, and the count checks at the end need the finished
    // indexes. A missing RIFF form or header list throws, as does a missing "movi" list when there
    // are no super indexes; an unusable stream format only leaves that stream's flag off.
    void open(const std::wstring& path)
    {
        file_.open(path, System::File::READ);
        fileSize_ = file_.getSize();
        if (!riffFile_.getRiffChunk(makeFourCc('A', 'V', 'I', ' '), riff_)) {
            throw System::makeException(kParsePlace, "AVI chunk not found.");
        }
        // findChunk moves the cursor of the chunk it searches, so the searches work on copies and
        // riff_ and hdrl_ keep their start for later ones.
        Chunk form = riff_;
        if (!riffFile_.findChunk(form, makeFourCc('h', 'd', 'r', 'l'), hdrl_)) {
            throw System::makeException(kParsePlace, "hdrl chunk not found.");
        }
        Chunk search = hdrl_;
        Chunk odml;
        odml_ = riffFile_.findChunk(search, makeFourCc('o', 'd', 'm', 'l'), odml);

        Chunk streams = hdrl_;
        Chunk strl;
        // The loop goes on with the same cursor, so n counts the "strl" lists in file order,
        // including those that readStream passes over. The number becomes the two-character prefix
        // of the stream's chunks: n = 1 gives "01", the value 0x3130.
        for (int n = 0; riffFile_.findChunk(streams, makeFourCc('s', 't', 'r', 'l'), strl); ++n) {
            readStream(strl, static_cast<std::uint16_t>('0' | ('0' + n) << 8));
        }
        // Needs the flags from the stream headers: entries of a stream whose flag is off are not
        // added to an index.
        buildIndexes();

        // Frame numbers below frameCount are used directly as positions in videoIndex, so a header
        // that promises more frames than were indexed is cut: 300 promised and 250 found leave
        // 250. A negative count passes here and is refused by openVideo.
        if ((input_.flags & HasVideo) != 0 && input_.videoIndex.size() < std::size_t(std::max(input_.frameCount, 0))) {
            System::Log::info(kParsePlace, "invalid video frame num info.");
            input_.frameCount = static_cast<std::int32_t>(input_.videoIndex.size());
        }
        // Logged without a cut, because readAudio stops at the end of audioIndex and leaves the
        // rest of its zeroed block as it is.
        if ((input_.flags & HasAudio) != 0 && std::int64_t(input_.audioLength) > input_.indexBlocks) {
            System::Log::info(kParsePlace, "invalid audio sample num info.");
        }
    }

    System::File& file() { return file_; }

private:
    // Reads the 56 bytes of the stream header, so a stream with a shorter "strh" is ignored. Among
    // several streams of one type the later one replaces the earlier, its code as well as its
    // index positions.
    void readStream(Chunk strl, std::uint16_t code)
    {
        Chunk strh;
        Chunk search = strl;
        if (!riffFile_.findChunk(search, makeFourCc('s', 't', 'r', 'h'), strh) || strh.size <= 55) {
            return;
        }
        std::uint8_t header[56];
        file_.seek(static_cast<std::int64_t>(strh.start), System::File::Origin::Begin);
        file_.readBlock(header, sizeof(header));
        const std::uint32_t type = read32(header);
        if (type == makeFourCc('v', 'i', 'd', 's')) {
            videoCode_ = code;
            readVideoFormat(strl, header);
        } else if (type == makeFourCc('a', 'u', 'd', 's')) {
            audioCode_ = code;
            readAudioFormat(strl, header);
        }
    }

    // The stream's format record, or nothing when it is missing, oversized or
    // shorter than the record it must hold.
    bool readFormat(Chunk strl, std::uint32_t least, const char* place, System::DataBuffer& into)
    {
        Chunk strf;
        Chunk search = strl;
        if (!riffFile_.findChunk(search, makeFourCc('s', 't', 'r', 'f'), strf)) {
            return false;
        }
        // The size comes from the file and is limited before memory is allocated by it: at most
        // 65,535 bytes, and at least the fixed part that the callers read by offset.
        if (strf.size >= 65536) {
            System::Log::info(place, "invalid stream format size.");
            return false;
        }
        if (strf.size < least) {
            System::Log::info(place, "invalid stream format size.");
            return false;
        }
        into.allocMemory(strf.size);
        file_.seek(static_cast<std::int64_t>(strf.start), System::File::Origin::Begin);
        file_.readBlock(into.data, strf.size);
        return true;
    }

    // The format is a BITMAPINFOHEADER, hence the least size of 40: width at 4, height at 8, bit
    // count at 14, compression at 16. HasVideo is cleared first and set again only after the
    // layout check, so an early return leaves the stream off.
    void readVideoFormat(Chunk strl, const std::uint8_t* header)
    {
        input_.flags &= ~HasVideo;
        videoIndexChunks_.clear();
        // The record goes straight into the decompressor, including whatever follows the fixed
        // header. openVideo also takes the bit count of stored frames from it, so it is needed
        // even without a codec.
        System::DataBuffer& format = input_.videoDecompressor.sourceFormat;
        if (!readFormat(strl, 40, "Plugin::AviFileInput::FileParse::getVideoStreamHeader", format)) {
            return;
        }
        input_.width = static_cast<std::int32_t>(read32(format.data + 4));
        input_.height = static_cast<std::int32_t>(read32(format.data + 8));
        input_.scale = static_cast<std::int32_t>(read32(header + 20));
        input_.rate = static_cast<std::int32_t>(read32(header + 24));
        input_.frameCount = static_cast<std::int32_t>(read32(header + 32));
        input_.videoHandler = read32(header + 4);
        // The handler from the stream header wins. Only when it is zero does the compression of
        // the format take its place, with the spellings of uncompressed RGB brought to 0.
        if (input_.videoHandler == 0) {
            const std::uint32_t compression = read32(format.data + 16);
            input_.videoHandler = countsAsZero(compression) ? 0 : compression;
        }
        if (!frameLayoutAllowed(read16(format.data + 14))) {
            System::Log::info("Plugin::AviFileInput::FileParse::getVideoStreamHeader", "invalid stream format size.");
            return;
        }
        input_.flags |= HasVideo;
        if (odml_) {
            readSuperIndex(strl, videoIndexChunks_);
        }
    }

    // Checked in 64 bits before anything is sized by it: the sides, and for frames
    // stored without a codec their layout and bytes. A decoder's output is checked
    // when it is known.
    bool frameLayoutAllowed(std::uint16_t bitCount) const
    {
        // The height may be -2147483648, whose negation does not fit in 32 bits. A negative height
        // is allowed and stands for rows stored from the top.
        const std::int64_t height = input_.height;
        if (!InputFile::sidesAllowed(input_.width, height < 0 ? -height : height)) {
            return false;
        }
        const std::uint32_t handler = upperCode(input_.videoHandler);
        const std::uint32_t compression = countsAsZero(handler) ? 0 : handler;
        if (compression != 0 && compression != kYuy2 && compression != kKt64 && compression != kWv64) {
            return true;
        }
        const auto width = std::uint32_t(input_.width);
        const auto rows = static_cast<std::uint32_t>(height < 0 ? -height : height);
        return InputFile::pictureAllowed(pixelFormatOf(compression, bitCount), width, rows)
               && dibImageSize(width, rows, bitCount) <= Platform::Image::kMaxFrameBytes;
    }

    // The fixed 16 bytes hold the tag at 0, channels at 2, sample rate at 4, block alignment at 12
    // and bits at 14. As with video, the flag is cleared first and set only once the fields are
    // filled.
    void readAudioFormat(Chunk strl, const std::uint8_t* header)
    {
        input_.flags &= ~HasAudio;
        audioIndexChunks_.clear();
        System::DataBuffer& format = input_.audioDecompressor.sourceFormat;
        const char* place = "Plugin::AviFileInput::FileParse::getAudioStreamHeader";
        if (!readFormat(strl, 16, place, format)) {
            return;
        }
        // cbSize is read only when the record holds it, and an extensible record
        // must hold its sub-format.
        if (read16(format.data) == kExtensible && format.size < 40) {
            System::Log::info(place, "invalid stream format size.");
            return;
        }
        // An extensible record of integer PCM or float (as ffmpeg writes 24-bit and
        // float streams) reads as its plain tag; any other sub-format stays refused.
        static const std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        std::uint16_t tag = read16(format.data);
        if (tag == kExtensible && std::memcmp(format.data + 26, kSubFormatTail, sizeof(kSubFormatTail)) == 0) {
            const std::uint16_t subFormat = read16(format.data + 24);
            if (subFormat == 1 || subFormat == 3) {
                tag = subFormat;
            }
        }
        const std::uint32_t sampleSize = read32(header + 44);
        // Zero stands for samples of varying size. readAudio finds its place by multiplying a
        // block number by blockAlign, which works only with a fixed size, so such a stream is left
        // out.
        if (sampleSize == 0) {
            return;
        }
        const std::uint16_t channels = read16(format.data + 2);
        const std::uint32_t sampleRate = read32(format.data + 4);
        const std::uint16_t formatAlign = read16(format.data + 12);
        const std::uint16_t bits = read16(format.data + 14);
        input_.audioScale = read32(header + 20);
        input_.audioRate = read32(header + 24);
        // Without a rate and scale no position in the stream can be found: every
        // block would read the stream's start.
        if (input_.audioScale == 0 || input_.audioRate == 0) {
            return;
        }
        input_.audioLength = read32(header + 32);
        input_.bitsPerSample = bits;
        input_.sampleRate = static_cast<std::int32_t>(sampleRate);
        input_.channelCount = channels;
        input_.audioFormatTag = tag;
        // Rate over scale is the number of stream blocks per second. When it equals the sample
        // rate, a block is one sample and the length already is the count. Otherwise the length is
        // first turned into seconds: 100 blocks at rate 44100 and scale 1152 last about 2.61 s,
        // which is 115,200 samples at 44,100 Hz. The comparison multiplies in 64 bits so that it
        // cannot wrap.
        if (std::uint64_t(input_.audioRate) == std::uint64_t(input_.audioScale) * sampleRate) {
            input_.audioSampleCount = input_.audioLength;
        } else if (input_.audioRate != 0) {
            // A rate of 1 over a scale and sample rate of 2^32 each stands for more samples
            // than a count holds: such a stream has none.
            const double count = double(input_.audioLength) / double(input_.audioRate) * double(input_.audioScale)
                                 * double(sampleRate);
            input_.audioSampleCount = count < 0x1p62 ? static_cast<std::int64_t>(count) : 0;
        } else {
            input_.audioSampleCount = 0;
        }
        // Bytes per stream block, the unit of the positions in readAudio. Without an alignment in
        // the record, one sample of all channels is taken: 16 bits and 2 channels give 4.
        input_.blockAlign = formatAlign != 0 ? formatAlign : bits * channels / 8;
        input_.flags |= HasAudio;
        if (odml_) {
            readSuperIndex(strl, audioIndexChunks_);
        }
    }

    // Collects the file positions of a stream's standard indexes; buildIndexes reads them later.
    // Each 16-byte entry starts with a 64-bit position, and the rest of it is not kept. The
    // entries follow the 24-byte header directly, so no second seek is needed.
    void readSuperIndex(Chunk strl, std::vector<std::uint64_t>& positions)
    {
        Chunk indx;
        Chunk search = strl;
        if (!riffFile_.findChunk(search, makeFourCc('i', 'n', 'd', 'x'), indx) || indx.size < 24) {
            return;
        }
        std::uint8_t header[24];
        file_.seek(static_cast<std::int64_t>(indx.start), System::File::Origin::Begin);
        file_.readBlock(header, sizeof(header));
        // The count is cut to the entries the chunk and the file hold.
        const std::uint64_t inFile = fileSize_ > indx.start + 24 ? (fileSize_ - indx.start - 24) / 16 : 0;
        // With 1000 entries claimed in a chunk of 184 bytes, (184 - 24) / 16 leaves 10.
        const auto count = static_cast<std::uint32_t>(
            std::min<std::uint64_t>({read32(header + 4), (indx.size - 24) / 16, inFile}));
        std::vector<std::uint8_t> entries(std::size_t(count) * 16);
        if (count > 0) {
            file_.readBlock(entries.data(), static_cast<std::uint32_t>(entries.size()));
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            positions.push_back(read64(&entries[std::size_t(i) * 16]));
        }
    }

    // Uses one source for the chunk positions: the standard indexes if a super index named any,
    // else "idx1", else a walk through "movi". They are not mixed, since two sources could list
    // the same chunk twice.
    void buildIndexes()
    {
        std::vector<std::uint64_t> positions = videoIndexChunks_;
        positions.insert(positions.end(), audioIndexChunks_.begin(), audioIndexChunks_.end());
        if (!positions.empty()) {
            // A super index may list one standard index many times, and standard
            // indexes may overlap: each is read once, and all of them together give
            // no more entries than the file has room for.
            std::unordered_set<std::uint64_t> read;
            indexRoom_ = fileSize_ / 8;
            for (const std::uint64_t position : positions) {
                if (read.insert(position).second) {
                    readStandardIndex(position);
                }
            }
        } else {
            Chunk form = riff_;
            Chunk movi;
            if (!riffFile_.findChunk(form, makeFourCc('m', 'o', 'v', 'i'), movi)) {
                throw System::makeException(kParsePlace, "movi chunk not found.");
            }
            Chunk idx1;
            form = riff_;
            if (riffFile_.findChunk(form, makeFourCc('i', 'd', 'x', '1'), idx1)) {
                readLegacyIndex(movi, idx1);
            } else {
                walkMovi(movi);
            }
        }
        // Adds the sizes as trimmed to the file, so indexBlocks counts data that is there: 10,000
        // bytes at a blockAlign of 4 give 2500. A zero blockAlign must not reach the division, and
        // the result is capped to fit its signed type.
        std::uint64_t total = 0;
        for (const auto& entry : input_.audioIndex) {
            total += entry.size;
        }
        input_.indexBlocks = input_.blockAlign == 0
                                 ? 0
                                 : static_cast<std::int32_t>(std::min<std::uint64_t>(
                                     total / std::uint32_t(input_.blockAlign), 0x7FFFFFFF));
    }

    // A chunk reaching past the end of the file holds only what the file holds,
    // so that a crafted size never sizes a buffer by itself.
    std::uint32_t heldSize(std::uint64_t offset, std::uint32_t size) const
    {
        return offset >= fileSize_ ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(size, fileSize_ - offset));
    }

    // A delta entry needs the frames before it; readVideo walks back over such entries to find
    // where decoding must start.
    void addVideo(std::uint64_t offset, std::uint32_t size, bool delta)
    {
        // No frame the reader takes is larger than the budget, so that neither is its chunk.
        const auto held = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(heldSize(offset, size), Platform::Image::kMaxFrameBytes));
        input_.videoIndex.push_back({offset, held, static_cast<std::uint8_t>(delta ? 1 : 0)});
    }

    // The stream position is the sum of the sizes before it: chunks of 4000, 4000 and 2000 bytes
    // get 0, 4000 and 8000. The binary search in readAudio depends on this rising order. The
    // trimmed size must be the one added, or later positions would count bytes that cannot be
    // read.
    void addAudio(std::uint64_t offset, std::uint32_t size)
    {
        size = heldSize(offset, size);
        input_.audioIndex.push_back({audioTotal_, offset, size});
        audioTotal_ += size;
    }

    // The position is that of the chunk itself, so the 32 bytes are its code and size, 8 bytes,
    // and then 24 bytes of index fields, which is why the offsets below add 8. The stream is told
    // by the code inside the index, not by the super index that named it, so the positions of both
    // streams can be read in one pass.
    void readStandardIndex(std::uint64_t position)
    {
        if (position > fileSize_ || fileSize_ - position < 32) {
            return;
        }
        std::uint8_t header[32];
        file_.seek(static_cast<std::int64_t>(position), System::File::Origin::Begin);
        file_.readBlock(header, sizeof(header));
        const std::uint32_t chunkSize = read32(header + 4);
        const std::uint16_t code = streamCodeOf(read32(header + 8 + 8));
        const std::uint64_t base = read64(header + 8 + 12);
        const bool video = (input_.flags & HasVideo) != 0 && code == videoCode_;
        const bool audio = (input_.flags & HasAudio) != 0 && code == audioCode_;
        if (!video && !audio) {
            return;
        }
        // The count is cut to the entries the chunk and the file hold.
        std::uint64_t count = read32(header + 8 + 4);
        // The chunk size does not count the first 8 bytes but does count the 24 bytes of fields: a
        // size of 104 has room for (104 - 24) / 8 = 10 entries.
        count = std::min<std::uint64_t>(count, chunkSize < 24 ? 0 : (chunkSize - 24) / 8);
        count = std::min<std::uint64_t>({count, (fileSize_ - position - 32) / 8, indexRoom_});
        indexRoom_ -= count;
        std::vector<std::uint8_t> batch;
        for (std::uint64_t done = 0; done < count;) {
            const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count - done, kIndexBatch));
            batch.resize(std::size_t(n) * 8);
            file_.readBlock(batch.data(), n * 8);
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::uint8_t* entry = &batch[std::size_t(i) * 8];
                // A 32-bit offset from a 64-bit base reaches data beyond 4 GiB. It points at the
                // data, so nothing is added for a chunk header. The top bit of the size marks a
                // frame that is not a key frame and is masked off before the size is used.
                const std::uint64_t offset = base + read32(entry);
                const std::uint32_t size = read32(entry + 4);
                if (video) {
                    addVideo(offset, size & 0x7FFFFFFF, (size >> 31) != 0);
                } else {
                    addAudio(offset, size & 0x7FFFFFFF);
                }
            }
            done += n;
        }
    }

    // Each 16-byte entry holds code, flags, offset and size. The batches are read one after
    // another from a single seek, which holds as long as nothing in the loop moves the file
    // position; addVideo and addAudio only append to the indexes.
    void readLegacyIndex(const Chunk& movi, const Chunk& idx1)
    {
        const std::uint64_t available = idx1.start < fileSize_ ? fileSize_ - idx1.start : 0;
        const std::uint64_t count = std::min<std::uint64_t>(idx1.size, available) / 16;
        file_.seek(static_cast<std::int64_t>(idx1.start), System::File::Origin::Begin);
        std::vector<std::uint8_t> batch;
        bool first = true;
        bool relative = false;
        for (std::uint64_t done = 0; done < count;) {
            const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count - done, kIndexBatch));
            batch.resize(std::size_t(n) * 16);
            file_.readBlock(batch.data(), n * 16);
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::uint8_t* entry = &batch[std::size_t(i) * 16];
                const std::uint16_t code = streamCodeOf(read32(entry));
                const std::uint32_t flags = read32(entry + 4);
                const std::uint32_t offset = read32(entry + 8);
                const std::uint32_t size = read32(entry + 12);
                // The first entry decides for the whole index, whichever stream it belongs to.
                // Deciding per entry would fail in a large file, where relative offsets soon
                // exceed the start of "movi".
                if (first) {
                    // Offsets below the "movi" data count from its list type.
                    relative = offset < movi.start;
                    first = false;
                }
                // Either kind of offset names the 8-byte chunk header, while the index wants the
                // data. Relative ones count from the list type, 4 bytes before movi.start: a start
                // of 2048 and an offset of 4 give 2056, the data of a chunk whose header is at
                // 2048.
                const std::uint64_t data = relative ? movi.start + offset + 4 : std::uint64_t(offset) + 8;
                if ((input_.flags & HasVideo) != 0 && code == videoCode_) {
                    addVideo(data, size, (flags & 0x10) == 0);
                } else if ((input_.flags & HasAudio) != 0 && code == audioCode_) {
                    addAudio(data, size);
                }
            }
            done += n;
        }
    }

    // The fallback without any index: steps from chunk header to chunk header and reads 8 bytes of
    // each, never the data.
    void walkMovi(Chunk movi)
    {
        const std::uint32_t keyFrame = 'd' | 'b' << 8;
        const std::uint32_t deltaFrame = 'd' | 'c' << 8;
        const std::uint32_t wave = 'w' | 'b' << 8;
        while (movi.contains(movi.cursor) && fileSize_ - movi.cursor >= 8) {
            const std::uint64_t position = movi.cursor;
            std::uint8_t header[8];
            file_.seek(static_cast<std::int64_t>(position), System::File::Origin::Begin);
            file_.readBlock(header, sizeof(header));
            const std::uint32_t code = read32(header);
            const std::uint32_t size = read32(header + 4);
            // Chunks are padded to an even length, so 5 bytes of data take 6. The sum is made in
            // 64 bits, since a size near 2^32 would otherwise wrap. Each step is at least 8 bytes,
            // so the walk moves on even over empty chunks.
            movi.cursor = position + 8 + ((std::uint64_t(size) + 1) & ~std::uint64_t(1));
            const std::uint16_t stream = streamCodeOf(code);
            const std::uint32_t kind = code >> 16;
            // With no flags to consult, the chunk name alone tells the kind of frame: "db" is
            // taken as a key frame and "dc" as a delta frame.
            if ((input_.flags & HasVideo) != 0 && stream == videoCode_ && (kind == keyFrame || kind == deltaFrame)) {
                addVideo(position + 8, size, kind == deltaFrame);
            } else if ((input_.flags & HasAudio) != 0 && stream == audioCode_ && kind == wave) {
                addAudio(position + 8, size);
            }
        }
    }

    AviFileInput& input_;
    // Must stay declared before riffFile_, which is constructed from it: members are initialised
    // in the order of their declaration.
    System::File file_;
    Media::RiffFile riffFile_;
    std::uint64_t fileSize_ = 0;
    Chunk riff_;
    Chunk hdrl_;
    // Whether the header list holds an "odml" chunk. Only then are super indexes looked for.
    bool odml_ = false;
    // 0xFFFF matches no code that readStream is given, since those have '0' as their low byte.
    std::uint16_t videoCode_ = 0xFFFF;
    std::uint16_t audioCode_ = 0xFFFF;
    std::vector<std::uint64_t> videoIndexChunks_;
    std::vector<std::uint64_t> audioIndexChunks_;
    // Audio bytes indexed so far, and so the stream position of the next chunk.
    std::uint64_t audioTotal_ = 0;
    // Entries that the standard indexes may still add. It starts at one per 8 bytes of the file
    // and is shared by both streams; at zero, further indexes add nothing.
    std::uint64_t indexRoom_ = 0;
};

// The filter text has zeros inside, so its length is given; built from the pointer alone, the
// string would end at the first one. The 23 characters are 15 for the label, 5 for the pattern, a
// zero after each, and the literal's own terminator.
AviFileReader::AviFileReader()
    : InputPlugin(L"AVI/AVI2 File Reader", std::wstring(L"AviFile (*.avi)\0*.avi\0", 23), L"",
                  ReadsVideo | ReadsAudio)
{
}

// Null stands for both outcomes without a usable stream: open returned false, or something in it
// threw.
std::shared_ptr<InputFile> AviFileReader::createInputFile(const std::wstring& path, std::int32_t)
{
    auto file = std::make_shared<AviFileInput>();
    try {
        if (!file->open(path)) {
            return nullptr;
        }
    } catch (const std::exception&) {
        // Already logged where it was raised; the next reader may open the file.
        return nullptr;
    }
    return file;
}

AviFileInput::AviFileInput() = default;

AviFileInput::~AviFileInput() = default;

// The parse must come first, as it fills the fields that openVideo and openAudio check. A stream
// that fails there only loses its flag, so a file with an unknown video codec can still give its
// sound.
bool AviFileInput::open(const std::wstring& path)
{
    FileParse parse(*this);
    parse.open(path);
    if ((flags & HasVideo) != 0 && !openVideo(parse.file())) {
        flags &= ~HasVideo;
        videoDecompressor.close();
    }
    if ((flags & HasAudio) != 0 && !openAudio()) {
        flags &= ~HasAudio;
    }
    if ((flags & HasVideo) != 0) {
        // Each stream gets its own handle and so its own file position. readVideo and readAudio
        // hold the locks of different buffers, so with one handle a seek of the one could come
        // between the seek and the read of the other.
        videoHandle.open(path, System::File::READ);
    }
    if ((flags & HasAudio) != 0) {
        audioHandle.open(path, System::File::READ);
    }
    return (flags & (HasVideo | HasAudio)) != 0;
}

bool AviFileInput::openVideo(System::File& file)
{
    // The parse has checked the sides, and a stored layout against the frame budget.
    if (frameCount <= 0) {
        return false;
    }
    // Still the record as read from the file; for stored frames it supplies the bit count.
    const System::DataBuffer& format = videoDecompressor.sourceFormat;
    const std::uint32_t handler = upperCode(videoHandler);
    if (countsAsZero(videoHandler) || handler == kYuy2 || handler == kKt64 || handler == kWv64) {
        outputFormat = Media::BitmapInfoHeader{};
        outputFormat.biSize = 40;
        outputFormat.biWidth = width;
        outputFormat.biHeight = height;
        outputFormat.biPlanes = 1;
        outputFormat.biBitCount = read16(format.data + 14);
        outputFormat.biCompression = countsAsZero(videoHandler) ? 0 : handler;
        outputFormat.biSizeImage = static_cast<std::uint32_t>(
            dibImageSize(std::uint32_t(width), std::uint32_t(std::abs(height)), outputFormat.biBitCount));
        // As with the image readers, stored data far shorter than its picture is
        // no picture, so that a few bytes cannot claim the memory of a large one.
        std::uint32_t largest = 0;
        // The parse has cut frameCount to the size of videoIndex, so each i is a valid position.
        // At 640 x 480 in YUY2 the picture takes 614,400 bytes, so the largest chunk must have at
        // least 307,200.
        for (std::int32_t i = 0; i < frameCount; ++i) {
            largest = std::max(largest, videoIndex[std::size_t(i)].size);
        }
        if (std::uint64_t(largest) * 2 < outputFormat.biSizeImage) {
            return false;
        }
    } else {
        // The codec path has a fixed order: open the decoder, probe it with the first frame that
        // has data, then begin with an output format. A file whose frames are all empty gives
        // nothing to probe with and is refused.
        if (!videoDecompressor.open(videoHandler)) {
            return false;
        }
        // The decoder tells its picture layout only after a frame.
        const auto first = std::find_if(videoIndex.begin(), videoIndex.begin() + frameCount,
                                        [](const VideoEntry& entry) { return entry.size > 0; });
        if (first == videoIndex.begin() + frameCount) {
            return false;
        }
        std::vector<std::uint8_t> bytes(first->size);
        file.seek(static_cast<std::int64_t>(first->offset), System::File::Origin::Begin);
        file.readBlock(bytes.data(), first->size);
        if (!videoDecompressor.probe(bytes.data(), first->size)) {
            return false;
        }
        // Output formats in order of preference; the first one the decoder accepts ends the chain
        // and becomes outputFormat.
        if (!videoDecompressor.begin(kYuy2, 16) && !videoDecompressor.begin(0, 32)
            && !videoDecompressor.begin(0, 24)) {
            return false;
        }
        outputFormat = videoDecompressor.targetFormat;
        usesCodec = true;
    }
    // The sign must be kept before it is dropped: from here on height is positive, and only
    // topDown tells readVideo to turn the rows over.
    topDown = height < 0;
    height = std::abs(height);
    outputFormat.biHeight = height;
    pixelFormat = pixelFormatOf(outputFormat.biCompression, outputFormat.biBitCount);
    // The last check covers both paths. For a decoder it is the first one on the output layout,
    // which was not known during the parse.
    return width > 0 && height > 0 && InputFile::pictureAllowed(pixelFormat, std::uint32_t(width), std::uint32_t(height))
           && outputFormat.biSizeImage <= Platform::Image::kMaxFrameBytes;
}

// Accepts what readAudio can deliver, PCM of 16 or 24 bits and 32-bit float, and has a decoder
// turn other formats into 16-bit PCM. The one-second limit is checked in 64 bits before anything
// is sized by these header values.
bool AviFileInput::openAudio()
{
    if (audioSampleCount <= 0 || channelCount <= 0 || sampleRate <= 0
        || std::uint64_t(channelCount) * std::uint32_t(std::max(bitsPerSample, 0)) / 8 * std::uint32_t(sampleRate)
               > kMaxBlockBytes) {
        return false;
    }
    // An extensible tag still present here means that the parse did not recognise its sub-format,
    // so no decoder is tried.
    if (audioFormatTag != 1 && audioFormatTag != 3) {
        if (audioFormatTag == kExtensible || audioDecompressor.sourceFormat.size == 0) {
            return false;
        }
        // The decoder's buffers hold two seconds of its 16-bit output.
        if (std::uint64_t(channelCount) * 2 * std::uint32_t(sampleRate) > kMaxBlockBytes) {
            return false;
        }
        Media::AudioDecompressor::registerDrivers();
        Media::WaveFormat& target = audioDecompressor.targetFormat;
        target.formatTag = 1;
        target.channels = static_cast<std::uint16_t>(channelCount);
        target.samplesPerSec = static_cast<std::uint32_t>(sampleRate);
        target.bitsPerSample = 16;
        target.blockAlign = static_cast<std::uint16_t>(channelCount * 2);
        target.avgBytesPerSec = target.blockAlign * target.samplesPerSec;
        if (!audioDecompressor.open()) {
            return false;
        }
        // From here on the tag and bits describe the decoded output, by which readAudio sizes its
        // block. blockAlign, audioRate and audioScale keep describing the compressed stream,
        // because positions in the file are worked out from them.
        audioDecoded = true;
        audioFormatTag = 1;
        bitsPerSample = 16;
    }
    const bool pcm = audioFormatTag == 1 && (bitsPerSample == 16 || bitsPerSample == 24);
    const bool flt = audioFormatTag == 3 && bitsPerSample == 32;
    return (pcm || flt) && channelCount > 0 && sampleRate > 0;
}

// Zero bytes are black in RGB but not in YUY2, where black has a luma of 16 and a neutral chroma
// of 128.
void AviFileInput::fillBlack(std::uint8_t* bytes, std::uint32_t size) const
{
    if (outputFormat.biCompression == kYuy2) {
        for (std::uint32_t i = 0; i + 1 < size; i += 2) {
            bytes[i] = 16;
            bytes[i + 1] = 128;
        }
    } else {
        std::memset(bytes, 0, size);
    }
}

// Finds the earliest frame that must be read, brings the data up to the wanted frame into the
// shared buffer or the decoder, and converts the result into a new image. Null means that the file
// has no usable video, the work buffer is missing or the decoder was given up.
std::shared_ptr<Media::ImageBuffer> AviFileInput::readVideo(std::int32_t frame)
{
    if (!videoHandle.isOpen() || Cache::videoInputBuffer == nullptr || frameCount <= 0) {
        return nullptr;
    }
    // A number outside the file shows the nearest end: with 100 frames, 250 gives frame 99 and -1
    // gives frame 0.
    const std::int32_t target = std::clamp(frame, 0, frameCount - 1);
    const bool codec = usesCodec;
    if (codec && !videoDecompressor.isOpen()) {
        // The decoder faulted and was abandoned: no more pictures from this file.
        return nullptr;
    }
    std::int32_t start = target;
    if (codec) {
        // Goes back to a key frame, to frame 0, or to the frame right after the last one asked
        // for, whose predecessors the decoder has already seen. After frame 10, a request for 12
        // with 11 and 12 as deltas stops at 11 and decodes two frames. Asking for a delta frame 10
        // again does not match 11 and goes back to the key frame.
        while (start > 0 && videoIndex[start].delta != 0 && start != lastFrame + 1) {
            --start;
        }
    } else {
        // Without a codec only the frame itself is read; an empty one shows the
        // nearest earlier frame with data.
        while (start > 0 && videoIndex[start].size == 0) {
            --start;
        }
    }
    lastFrame = target;
    Cache::WorkBuffer& shared = *Cache::videoInputBuffer;
    // Held until the function returns, because the conversion below may still read from the shared
    // buffer.
    std::lock_guard lock(shared.mutex);
    const std::uint32_t imageSize = outputFormat.biSizeImage;
    // Without a codec only the frame found above is converted.
    const std::int32_t last = codec ? target : start;
    for (std::int32_t i = start; i <= last; ++i) {
        const VideoEntry& entry = videoIndex[i];
        if (codec) {
            if (entry.size != 0) {
                shared.bytes.allocMemory(roundUp32(entry.size));
                videoHandle.seek(static_cast<std::int64_t>(entry.offset), System::File::Origin::Begin);
                videoHandle.readBlock(shared.bytes.data, entry.size);
            }
            // Empty entries are passed on too, as a null pointer with size 0, so that the decoder
            // is called once for each frame in order.
            videoDecompressor.decode(entry.size != 0 ? shared.bytes.data : nullptr, entry.size, entry.delta != 0);
        } else {
            // Sized for the frame; bytes of the chunk beyond it are not read.
            shared.bytes.allocMemory(roundUp32(imageSize));
            if (entry.size == 0) {
                fillBlack(shared.bytes.data, imageSize);
                continue;
            }
            const std::uint32_t stored = std::min(entry.size, imageSize);
            videoHandle.seek(static_cast<std::int64_t>(entry.offset), System::File::Origin::Begin);
            videoHandle.readBlock(shared.bytes.data, stored);
            // The buffer is shared and may hold bytes of an earlier read, which would show up in
            // the rows that a short chunk does not fill.
            std::memset(shared.bytes.data + stored, 0, imageSize - stored);
        }
    }
    auto image = Media::ImageBuffer::makeShared(static_cast<std::uint32_t>(pixelFormat), std::uint32_t(width),
                                                std::uint32_t(height), 0);
    // The picture is in the decoder's own output buffer or, for stored frames, in the shared one.
    image->convertFrom(outputFormat, codec ? videoDecompressor.targetBuffer.data : shared.bytes.data);
    if (!codec && topDown && (outputFormat.biBitCount == 24 || outputFormat.biBitCount == 32)) {
        // A negative height stores the rows from the top (ffmpeg writes RGB so);
        // the conversion read them as a bottom-up bitmap.
        std::vector<std::uint8_t> row(image->pitch);
        // Swaps rows from the outside in, so half the height is enough and a middle row stays:
        // with 5 rows, 0 and 4 change places, then 1 and 3.
        for (std::uint32_t y = 0; y < image->height / 2; ++y) {
            std::uint8_t* a = image->pixels.data + std::size_t(y) * image->pitch;
            std::uint8_t* b = image->pixels.data + std::size_t(image->height - 1 - y) * image->pitch;
            std::memcpy(row.data(), a, image->pitch);
            std::memcpy(a, b, image->pitch);
            std::memcpy(b, row.data(), image->pitch);
        }
    }
    return image;
}

// A block is one second of sound, so the block number is also its start in seconds. Going on to
// the next block of a decoded stream starts with what the decoder has left; other requests look up
// their position in audioIndex. A block past the end comes back zeroed, not as null.
std::shared_ptr<Media::AudioBlockBuffer> AviFileInput::readAudio(std::int32_t block)
{
    if (!audioHandle.isOpen() || Cache::audioInputBuffer == nullptr || block < 0) {
        return nullptr;
    }
    Cache::WorkBuffer& shared = *Cache::audioInputBuffer;
    std::lock_guard lock(shared.mutex);
    shared.formatTag = static_cast<std::uint32_t>(audioFormatTag);
    shared.bitsPerSample = static_cast<std::uint32_t>(bitsPerSample);
    shared.channels = static_cast<std::uint32_t>(channelCount);
    shared.sampleCount = static_cast<std::uint32_t>(sampleRate);
    const std::uint32_t needed = static_cast<std::uint32_t>(channelCount * bitsPerSample / 8 * sampleRate);
    shared.bytes.allocMemory(roundUp32(needed));
    // The allocation is rounded up, but the size must tell the exact bytes of one second. Clearing
    // up front makes silence of whatever the loop below does not fill.
    shared.bytes.size = needed;
    if (shared.bytes.data != nullptr) {
        std::memset(shared.bytes.data, 0, shared.bytes.capacity);
    }
    std::uint32_t written = 0;
    std::uint64_t offset = 0;
    std::uint64_t skipBytes = 0;
    if (audioDecoded && block == lastBlock + 1) {
        written = audioDecompressor.copyDecoded(shared.bytes.data, needed);
    } else {
        // The header's rate counts stream blocks per scale seconds. Dividing rate by
        // scale first would drop the fraction of a compressed stream's blocks per
        // second (8000 / 1017) and seek to the wrong time, so the position is the
        // whole block holding the block's first sample, and what the decoder gives
        // before that sample is skipped.
        const std::uint64_t sample = std::uint64_t(block) * std::uint32_t(sampleRate);
        // For a scale of 1017, a rate and sample rate of 8000 and block 1, the first sample is
        // 8000 and the stream block 64,000,000 / 8,136,000 = 7. That one starts at sample 7119, so
        // 881 samples are skipped, or 1762 bytes in 16-bit mono.
        const std::uint64_t perSecond = std::uint64_t(audioScale) * std::uint32_t(sampleRate);
        const std::uint64_t streamBlock = perSecond == 0 ? 0 : sample * audioRate / perSecond;
        const std::uint64_t position = streamBlock * std::uint32_t(blockAlign);
        if (audioDecoded && audioRate != 0) {
            const std::uint64_t blockStart = streamBlock * perSecond / audioRate;
            skipBytes = (sample - std::min(sample, blockStart)) * audioDecompressor.targetFormat.blockAlign;
        }
        // The last chunk that starts below the position, or the first chunk.
        const auto after = std::upper_bound(audioIndex.begin(), audioIndex.end(), position,
                                            [](std::uint64_t p, const AudioEntry& e) { return p < e.streamPosition; });
        // With chunks at 0, 4000 and 8000, position 4500 has the third as the first one above it,
        // so the cursor goes to the second with an offset of 500.
        audioChunkCursor = after == audioIndex.begin() ? 0 : std::size_t(after - audioIndex.begin() - 1);
        if (audioChunkCursor < audioIndex.size() && position > audioIndex[audioChunkCursor].streamPosition) {
            offset = position - audioIndex[audioChunkCursor].streamPosition;
        }
        if (audioDecoded) {
            audioDecompressor.discardSource();
        }
    }
    // Together with audioChunkCursor, this lets the next call go on without a search; the cursor
    // already stands behind the last chunk given to the decoder.
    lastBlock = block;
    while (written < needed && audioChunkCursor < audioIndex.size()) {
        const AudioEntry& entry = audioIndex[audioChunkCursor++];
        // Passes over chunks that end before the position. When the position lies behind all data,
        // the offset exceeds the last chunk too and the loop ends with nothing written.
        if (offset >= entry.size) {
            offset -= entry.size;
            continue;
        }
        audioHandle.seek(static_cast<std::int64_t>(entry.offset + offset), System::File::Origin::Begin);
        const auto rest = static_cast<std::uint32_t>(entry.size - offset);
        if (!audioDecoded) {
            const std::uint32_t count = std::min(needed - written, rest);
            audioHandle.readBlock(shared.bytes.data + written, count);
            written += count;
        } else {
            // The decoder gets the whole rest of the chunk, even if less is needed. What it yields
            // beyond this block stays with it and is the first thing copied when the next block is
            // asked for.
            audioHandle.readBlock(audioDecompressor.insertSourceData(rest), rest);
            audioDecompressor.decode();
            // The skip may be longer than what one chunk decodes to, so the remainder is carried
            // over to the next chunks until the block's first sample is reached.
            const auto skipped = static_cast<std::uint32_t>(std::min<std::uint64_t>(skipBytes, audioDecompressor.decodedRemaining));
            audioDecompressor.takeDecoded(skipped);
            skipBytes -= skipped;
            written += audioDecompressor.copyDecoded(shared.bytes.data + written, needed - written);
        }
        // The offset applies only to the first chunk read; the following ones are read from their
        // start.
        offset = 0;
    }
    return std::make_shared<Media::AudioBlockBuffer>(shared);
}

}  // namespace Plugin
