/*
 * Resolves a RIFF tag to a codec id, then the id to the decoders that this libavcodec build
 * offers. Audio and video lookups differ only in the tag list searched and share one map. An
 * unknown tag and an id without decoders both give an empty list. The returned references stay
 * valid because the map and that list are static and unchanged once built.
 */
#include "DecoderTable.h"

#include <mutex>
#include <unordered_map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Platform::Codec {

namespace {

using Table = std::unordered_map<AVCodecID, std::vector<const AVCodec*>>;

const Table& decodersById()
{
    static const Table table = [] {
        Table made;
        void* state = nullptr;
        while (const AVCodec* codec = av_codec_iterate(&state)) {
            if (av_codec_is_decoder(codec) != 0) {
                made[codec->id].push_back(codec);
            }
        }
        return made;
    }();
    return table;
}

const std::vector<const AVCodec*>& decodersOf(const AVCodecTag* const* tags, std::uint32_t tag)
{
    static const std::vector<const AVCodec*> none;
    const AVCodecID id = av_codec_get_id(tags, tag);
    if (id == AV_CODEC_ID_NONE) {
        return none;
    }
    const Table& table = decodersById();
    const auto found = table.find(id);
    return found == table.end() ? none : found->second;
}

}  // namespace

const std::vector<const AVCodec*>& audioDecodersOf(std::uint32_t tag)
{
    // The library expects the array of tag lists to end with null.
    const AVCodecTag* const tags[] = {avformat_get_riff_audio_tags(), nullptr};
    return decodersOf(tags, tag);
}

const std::vector<const AVCodec*>& videoDecodersOf(std::uint32_t fourCc)
{
    const AVCodecTag* const tags[] = {avformat_get_riff_video_tags(), nullptr};
    return decodersOf(tags, fourCc);
}

}  // namespace Platform::Codec
