// Both horizontal box passes of edge mode 0 in one, over a single-channel image (alphaGrowYTent's).
#define AXIS_X
#define MODE 0
#define TENT_VALUE float
#define TENT_READ(texel) (texel).r
#include "BoxTent.hlsli"
