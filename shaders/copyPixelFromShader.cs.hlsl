// Copies the texel of src at srcPos to dstPos of dst, composed by blend.
#include "PixelBlend.hlsli"

RWTexture2D<float4> dst : register(u0);
RWTexture2D<float4> src : register(u1);

cbuffer constant0 : register(b0)
{
    int2 dstPos;
    int2 srcPos;
    int blend;
};

[numthreads(1, 1, 1)]
void main()
{
    dst[dstPos] = blendPixel(dst[dstPos], src[srcPos], blend);
}
