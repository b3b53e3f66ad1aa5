// The frame's rows as a 24-bit device-independent bitmap stores them, four bytes a texel: the
// target is (3 width + 3) / 4 texels wide, its row y holds frame row height - 1 - y, byte b of a
// row is channel b mod 3 (B, G, R) of pixel b / 3 as the opaque shader gives it, and the bytes
// past the last pixel are 0. Each byte is quantized as a B8G8R8X8 target quantizes its channel.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    int row = texelCount(texture0).y - 1 - p.y;
    // The texel's four bytes start at pixel first, channel phase; they reach into the next
    // pixel at most. Outside the frame a pixel reads as zero.
    int first = p.x * 4 / 3;
    int phase = p.x * 4 - first * 3;
    float4 a = readTexel(texture0, int2(first, row));
    float4 b = readTexel(texture0, int2(first + 1, row));
    if (phase == 0) {
        return float4(a.b, a.g, a.r, b.b);
    }
    if (phase == 1) {
        return float4(a.g, a.r, b.b, b.g);
    }
    return float4(a.r, b.b, b.g, b.r);
}
