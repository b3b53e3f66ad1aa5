// Both vertical box passes of edge mode 0 in one, of the picture's alpha alone, into a single channel.
#define MODE 0
#define TENT_VALUE float
#define TENT_READ(texel) (texel).a
#include "BoxTent.hlsli"
