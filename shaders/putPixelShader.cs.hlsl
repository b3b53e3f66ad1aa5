// Puts color at pos, composed with the texel there by blend (negative: stored as it is).
#include "PixelBlend.hlsli"

RWTexture2D<float4> dst : register(u0);

cbuffer constant0 : register(b0)
{
    float4 color;
    int2 pos;
    int blend;
};

[numthreads(1, 1, 1)]
void main()
{
    dst[pos] = blendPixel(dst[pos], color, blend);
}
