#pragma once

#include <cstdint>
#include <vector>

struct AVCodec;

namespace Platform::Codec {

// The decoders of a wave format tag or a four-character code, found through the
// RIFF tag tables without a demuxer, in the library's own iteration order. Each
// table is built once per process.
const std::vector<const AVCodec*>& audioDecodersOf(std::uint32_t tag);
const std::vector<const AVCodec*>& videoDecodersOf(std::uint32_t fourCc);

}  // namespace Platform::Codec
