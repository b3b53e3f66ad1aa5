// Constants of the border blur's passes: the horizontal and vertical sizes and 1 / (2 size + 1).
#include "TexelRead.hlsli"

cbuffer constant0 : register(b0)
{
    int2 range;
    float2 divide;
};
