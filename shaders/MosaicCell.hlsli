// Enlarging the reduced mosaic: the pixel centre moved by offset, in cells of length pixels, picks
// one texel of the reduced image. TILE_RIM darkens the last row and column of a cell and
// brightens the first.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float2 offset;
    float length;
};

int2 cellOf(float2 q)
{
    return int2(trunc(q / length));
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 q = pos.xy + offset;
    int2 cell = cellOf(q);
    float4 c = readTexel(texture0, cell);
#ifdef TILE_RIM
    if (any(cellOf(q + 1.0) != cell)) {
        c.rgb *= 0.75;
    } else if (any(cellOf(q - 1.0) != cell)) {
        c.rgb *= 1.25;
    }
#endif
    return c;
}
