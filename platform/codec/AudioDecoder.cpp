/*
 * Turns compressed audio bytes into interleaved 16-bit samples through libavcodec. open() parses a
 * little-endian wave format record, then tries the tag's decoders in turn until one opens.
 * decode() cuts the input into packets, with a parser or by block size, and hands each to
 * decodePacket(), which appends every resulting frame to the output. reset() and decode() need a
 * successful open() first; without one, reset() does nothing and decode() returns an error.
 */
#include "AudioDecoder.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "CodecSeamInternal.h"
#include "DecoderTable.h"

namespace Platform::Codec {

namespace {

std::uint16_t read16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t read32(const std::uint8_t* p)
{
    // Each byte is widened before its shift: a top byte of 0x80 or more, shifted by 24 as an int,
    // would run into the sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::int16_t saturate(long value)
{
    return static_cast<std::int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// One sample of any library format as 16 bits: rounded to nearest, saturated.
std::int16_t sampleAt(const AVFrame& frame, AVSampleFormat format, int channel, int index, int channels)
{
    // Planar formats keep one plane per channel; packed ones interleave all channels in plane 0,
    // so index 3 of channel 1 in stereo is element 3 * 2 + 1 = 7.
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int plane = planar ? channel : 0;
    const int at = planar ? index : index * channels + channel;
    const std::uint8_t* base = frame.extended_data[plane];
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        // Unsigned 8-bit silence is 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        return static_cast<std::int16_t>((int(base[at]) - 128) * 256);
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const std::int16_t*>(base)[at];
    case AV_SAMPLE_FMT_S32:
        // Adding half of 65536 before the shift rounds to nearest: 0x00018000, which is 1.5 steps,
        // gives 2.
        return saturate((long(reinterpret_cast<const std::int32_t*>(base)[at]) + 0x8000) >> 16);
    case AV_SAMPLE_FMT_S64:
        return saturate(static_cast<long>((reinterpret_cast<const std::int64_t*>(base)[at] + (std::int64_t(1) << 47)) >> 48));
    case AV_SAMPLE_FMT_FLT:
        // Full scale 1.0 gives 32768, one past the range, and is held at 32767; -1.0 fits exactly
        // as -32768.
        return saturate(std::lrint(double(reinterpret_cast<const float*>(base)[at]) * 32768.0));
    case AV_SAMPLE_FMT_DBL:
        return saturate(std::lrint(reinterpret_cast<const double*>(base)[at] * 32768.0));
    default:
        return 0;
    }
}

}  // namespace

AudioDecoder::~AudioDecoder()
{
    if (!abandoned_) {
        release();
    }
}

// Also serves a decoder that is empty or half built: the library's free calls accept null and
// clear the pointers, while the parser's pointer must be cleared by hand.
void AudioDecoder::release()
{
    if (parser_ != nullptr) {
        av_parser_close(parser_);
        parser_ = nullptr;
    }
    avcodec_free_context(&context_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
}

bool AudioDecoder::hasDecoder(std::uint16_t tag)
{
    return !audioDecodersOf(tag).empty();
}

bool AudioDecoder::open(const std::uint8_t* waveFormat, std::uint32_t size)
{
    // Any earlier stream is dropped first, so a failed open leaves the decoder closed rather than
    // on the old stream.
    release();
    if (waveFormat == nullptr || size < 16) {
        return false;
    }
    const std::uint16_t tag = read16(waveFormat);
    const int channels = read16(waveFormat + 2);
    const std::uint32_t rate = read32(waveFormat + 4);
    const std::uint32_t bytesPerSecond = read32(waveFormat + 8);
    blockAlign_ = read16(waveFormat + 12);
    const int bits = read16(waveFormat + 14);
    // Extra bytes follow the 18-byte record, as many as cbSize says and the record holds.
    std::uint32_t extraSize = 0;
    if (size >= 18) {
        extraSize = std::min<std::uint32_t>(read16(waveFormat + 16), size - 18);
    }
    if (channels <= 0 || rate == 0) {
        return false;
    }
    for (const AVCodec* codec : audioDecodersOf(tag)) {
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (context == nullptr) {
            continue;
        }
        // A single thread keeps the decoding on the calling thread, the one that the caller's
        // guard covers.
        context->thread_count = 1;
        context->sample_rate = static_cast<int>(rate);
        av_channel_layout_default(&context->ch_layout, channels);
        context->block_align = blockAlign_;
        context->bits_per_coded_sample = bits;
        // The record counts bytes and the library bits: 16000 bytes per second become 128000.
        context->bit_rate = std::int64_t(bytesPerSecond) * 8;
        context->codec_tag = tag;
        if (extraSize > 0) {
            // libavcodec requires zeroed padding after the extra data because its bit readers may
            // run past the end. The context owns this buffer and frees it with itself.
            context->extradata = static_cast<std::uint8_t*>(av_mallocz(extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
            if (context->extradata != nullptr) {
                std::memcpy(context->extradata, waveFormat + 18, extraSize);
                context->extradata_size = static_cast<int>(extraSize);
            }
        }
        if (avcodec_open2(context, codec, nullptr) < 0) {
            avcodec_free_context(&context);
            continue;
        }
        context_ = context;
        // Null when the codec has no parser, which is what makes decode() cut by block size
        // instead.
        parser_ = av_parser_init(codec->id);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (packet_ == nullptr || frame_ == nullptr) {
            release();
            return false;
        }
        return true;
    }
    return false;
}

int AudioDecoder::reset()
{
    if (context_ == nullptr) {
        return 0;
    }
    avcodec_flush_buffers(context_);
    // A parser has no flush call, so it is replaced to lose the partial packet it may hold from
    // before the seek.
    if (parser_ != nullptr) {
        av_parser_close(parser_);
        parser_ = av_parser_init(context_->codec_id);
    }
    return 0;
}

int AudioDecoder::decode(const std::uint8_t* data, std::uint32_t size, std::uint32_t& used,
                         std::vector<std::int16_t>& output)
{
    used = 0;
    if (context_ == nullptr) {
        return AVERROR(EINVAL);
    }
    if (parser_ != nullptr) {
        while (used < size) {
            std::uint8_t* packetData = nullptr;
            int packetSize = 0;
            const int taken = av_parser_parse2(parser_, context_, &packetData, &packetSize, data + used,
                                               static_cast<int>(size - used), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (taken < 0) {
                return taken;
            }
            // Counted before decoding, so a packet that fails is still reported as taken. The
            // block path below counts a block only after it succeeds.
            used += static_cast<std::uint32_t>(taken);
            if (packetSize > 0) {
                if (const int result = decodePacket(packetData, packetSize, output); result < 0) {
                    return result;
                }
            } else if (taken == 0) {
                // Neither a packet nor progress: another round would repeat the same call for
                // ever.
                break;
            }
        }
        return 0;
    }
    // With no block size the whole input is one packet. With blocks of 4, an input of 10 bytes
    // yields two packets and `used` ends at 8. Empty input without a block size makes the block 0,
    // which the loop condition rejects.
    const std::uint32_t block = blockAlign_ == 0 ? size : blockAlign_;
    while (block > 0 && size - used >= block) {
        if (const int result = decodePacket(data + used, static_cast<int>(block), output); result < 0) {
            return result;
        }
        used += block;
    }
    return 0;
}

// One packet may yield no frame, one or several, so frames are received until the library has no
// more to give.
int AudioDecoder::decodePacket(const std::uint8_t* data, int size, std::vector<std::int16_t>& output)
{
    runBeforeDecodeHook();
    // The packet borrows the caller's bytes; decoders that keep data copy it.
    av_packet_unref(packet_);
    packet_->data = const_cast<std::uint8_t*>(data);
    packet_->size = size;
    int result = avcodec_send_packet(context_, packet_);
    // Cleared so that the packet keeps no pointer into the caller's buffer after this call.
    packet_->data = nullptr;
    packet_->size = 0;
    if (result < 0 && result != AVERROR(EAGAIN)) {
        // A damaged packet is skipped, as a codec driver would.
        return result == AVERROR_INVALIDDATA ? 0 : result;
    }
    while ((result = avcodec_receive_frame(context_, frame_)) >= 0) {
        const auto format = static_cast<AVSampleFormat>(frame_->format);
        const int channels = frame_->ch_layout.nb_channels;
        const std::size_t start = output.size();
        output.resize(start + std::size_t(frame_->nb_samples) * channels);
        // Taken after the resize, which may move the samples already there.
        std::int16_t* out = output.data() + start;
        for (int i = 0; i < frame_->nb_samples; ++i) {
            for (int c = 0; c < channels; ++c) {
                *out++ = sampleAt(*frame_, format, c, i, channels);
            }
        }
        av_frame_unref(frame_);
    }
    // Needing more input and reaching the end are the normal ways out of the loop, so both count
    // as success.
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
}

}  // namespace Platform::Codec
