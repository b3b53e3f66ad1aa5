#include "VideoDecoder.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "CodecSeamInternal.h"
#include "DecoderTable.h"

namespace Platform::Codec {

namespace {

constexpr std::uint32_t kYuy2 = 0x32595559;  // "YUY2"

std::int32_t read32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
                                     | std::uint32_t(p[3]) << 24);
}

// Y'CbCr and grey layouts without alpha go to "YUY2"; everything else to BGRA.
bool isYuy2Layout(int format)
{
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    if (descriptor == nullptr) {
        return false;
    }
    const auto flags = descriptor->flags;
    return (flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM
                     | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_BAYER))
           == 0;
}

// The full-range "J" layouts are their plain twins with the range set apart;
// the scaler takes them so, without its warning about them.
AVPixelFormat plainLayout(int format)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        return AV_PIX_FMT_YUV411P;
    default:
        return static_cast<AVPixelFormat>(format);
    }
}

// A matrix the decoder states (JPEG's BT.601, a stream's colour description). Such pictures
// go out as RGB converted by that matrix: "YUY2" would be read by the table the upload picks
// from the height, which need not be the stated one.
bool statesMatrix(const AVFrame& frame)
{
    switch (frame.colorspace) {
    case AVCOL_SPC_RGB:
    case AVCOL_SPC_UNSPECIFIED:
    case AVCOL_SPC_RESERVED:
        return false;
    default:
        return frame.colorspace < AVCOL_SPC_NB;
    }
}

bool isFullRange(const AVFrame& frame)
{
    switch (frame.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return frame.color_range == AVCOL_RANGE_JPEG;
    }
}

}  // namespace

VideoDecoder::~VideoDecoder()
{
    if (!abandoned_) {
        release();
    }
}

void VideoDecoder::release()
{
    avcodec_free_context(&context_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    av_frame_free(&scaled_);
    sws_freeContext(scaler_);
    scaler_ = nullptr;
}

bool VideoDecoder::open(std::uint32_t fourCc, const std::uint8_t* format, std::uint32_t size)
{
    release();
    if (format == nullptr || size < 40) {
        return false;
    }
    width_ = read32(format + 4);
    height_ = std::abs(read32(format + 8));
    const int bitCount = format[14] | format[15] << 8;
    if (width_ <= 0 || height_ <= 0) {
        return false;
    }
    const std::uint32_t extraSize = size - 40;
    for (const AVCodec* codec : videoDecodersOf(fourCc)) {
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (context == nullptr) {
            continue;
        }
        context->thread_count = 1;
        context->width = width_;
        context->height = height_;
        context->coded_width = width_;
        context->coded_height = height_;
        context->bits_per_coded_sample = bitCount;
        context->codec_tag = fourCc;
        if (extraSize > 0) {
            context->extradata = static_cast<std::uint8_t*>(av_mallocz(extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
            if (context->extradata != nullptr) {
                std::memcpy(context->extradata, format + 40, extraSize);
                context->extradata_size = static_cast<int>(extraSize);
            }
        }
        if (avcodec_open2(context, codec, nullptr) < 0) {
            avcodec_free_context(&context);
            continue;
        }
        context_ = context;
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

int VideoDecoder::probe(const std::uint8_t* data, std::uint32_t size)
{
    if (context_ == nullptr || data == nullptr || size == 0) {
        return AVERROR(EINVAL);
    }
    runBeforeDecodeHook();
    av_packet_unref(packet_);
    packet_->data = const_cast<std::uint8_t*>(data);
    packet_->size = static_cast<int>(size);
    packet_->flags = AV_PKT_FLAG_KEY;
    int result = avcodec_send_packet(context_, packet_);
    packet_->data = nullptr;
    packet_->size = 0;
    if (result >= 0) {
        result = avcodec_receive_frame(context_, frame_);
        if (result == AVERROR(EAGAIN)) {
            // A decoder with delay gives its frame only when drained.
            avcodec_send_packet(context_, nullptr);
            result = avcodec_receive_frame(context_, frame_);
        }
    }
    if (result >= 0) {
        pixelFormat_ = frame_->format;
        statedMatrix_ = statesMatrix(*frame_);
        av_frame_unref(frame_);
    }
    avcodec_flush_buffers(context_);
    return result < 0 ? result : 0;
}

bool VideoDecoder::accepts(std::uint32_t compression, std::uint16_t bitCount) const
{
    if (!probed()) {
        return false;
    }
    const bool yuy2 = isYuy2Layout(pixelFormat_) && !statedMatrix_;
    if (compression == kYuy2 && bitCount == 16) {
        return yuy2;
    }
    if (compression == 0 && bitCount == 32) {
        return !yuy2;
    }
    return false;
}

bool VideoDecoder::begin(std::uint32_t compression, std::uint16_t bitCount, std::uint32_t stride)
{
    if (!accepts(compression, bitCount)) {
        return false;
    }
    const bool yuy2 = compression == kYuy2;
    // Whole pixel pairs in "YUY2" rows.
    rowBytes_ = yuy2 ? (std::uint32_t(width_) + 1) / 2 * 4 : std::uint32_t(width_) * 4;
    if (stride < rowBytes_) {
        return false;
    }
    av_frame_free(&scaled_);
    scaled_ = av_frame_alloc();
    if (scaled_ == nullptr) {
        return false;
    }
    scaled_->format = yuy2 ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_BGRA;
    scaled_->width = width_;
    scaled_->height = height_;
    if (av_frame_get_buffer(scaled_, 0) < 0) {
        av_frame_free(&scaled_);
        return false;
    }
    compression_ = compression;
    yuy2_ = yuy2;
    stride_ = stride;
    return true;
}

int VideoDecoder::decode(const std::uint8_t* data, std::uint32_t size, bool notKeyFrame, std::uint8_t* target)
{
    if (context_ == nullptr || stride_ == 0) {
        return AVERROR(EINVAL);
    }
    if (size == 0 || data == nullptr) {
        return 0;
    }
    runBeforeDecodeHook();
    countVideoPacket();
    av_packet_unref(packet_);
    packet_->data = const_cast<std::uint8_t*>(data);
    packet_->size = static_cast<int>(size);
    packet_->flags = notKeyFrame ? 0 : AV_PKT_FLAG_KEY;
    int result = avcodec_send_packet(context_, packet_);
    packet_->data = nullptr;
    packet_->size = 0;
    if (result < 0 && result != AVERROR(EAGAIN)) {
        return result;
    }
    while ((result = avcodec_receive_frame(context_, frame_)) >= 0) {
        const int converted = convert(target);
        av_frame_unref(frame_);
        if (converted < 0) {
            return converted;
        }
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
}

int VideoDecoder::convert(std::uint8_t* target)
{
    const bool fullRange = isFullRange(*frame_);
    const int range = fullRange ? 1 : 0;
    const int matrix = statesMatrix(*frame_) ? frame_->colorspace : -1;
    if (scaler_ == nullptr || scalerFormat_ != frame_->format || scalerRange_ != range || scalerMatrix_ != matrix) {
        sws_freeContext(scaler_);
        // Bicubic, as the command-line tool scales by default.
        scaler_ = sws_getContext(frame_->width, frame_->height, plainLayout(frame_->format), width_,
                                 height_, yuy2_ ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr,
                                 nullptr);
        if (scaler_ == nullptr) {
            return AVERROR(EINVAL);
        }
        // Full range becomes limited, as "YUY2" codecs deliver it; the matrix of a
        // "YUY2" picture stays as it is, the height or the object's YUV setting decides it
        // later. RGB takes the stated matrix, or the scaler's own for a Y'CbCr layout.
        int* inverse = nullptr;
        int* table = nullptr;
        int sourceRange = 0;
        int destinationRange = 0;
        int brightness = 0;
        int contrast = 0;
        int saturation = 0;
        if (sws_getColorspaceDetails(scaler_, &inverse, &sourceRange, &table, &destinationRange, &brightness,
                                     &contrast, &saturation)
            >= 0) {
            if (!yuy2_ && matrix >= 0) {
                inverse = const_cast<int*>(sws_getCoefficients(matrix));
            }
            sws_setColorspaceDetails(scaler_, inverse, range, table, yuy2_ ? 0 : 1, brightness, contrast, saturation);
        }
        scalerFormat_ = frame_->format;
        scalerRange_ = range;
        scalerMatrix_ = matrix;
    }
    // The scaler's vector code writes whole blocks of pixels, past the end of a
    // row that is not a multiple of them: into the next row, and past the last
    // one. It writes into a frame of the library's own padded layout, and only
    // the pixels are copied into the target.
    const int rows = sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, scaled_->data,
                               scaled_->linesize);
    if (rows <= 0) {
        return AVERROR(EINVAL);
    }
    for (int y = 0; y < height_; ++y) {
        // "YUY2" rows lie top-down, 32-bit rows bottom-up.
        const int row = yuy2_ ? y : height_ - 1 - y;
        std::memcpy(target + std::size_t(stride_) * row, scaled_->data[0] + std::ptrdiff_t(scaled_->linesize[0]) * y,
                    rowBytes_);
    }
    return 0;
}

}  // namespace Platform::Codec
