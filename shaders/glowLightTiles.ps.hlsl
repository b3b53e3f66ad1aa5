// One texel per 16 x 16 tile of the light: 1 when any channel of any of its texels is not 0.
#include "GlowTile.hlsli"
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 first = pixelOf(pos) << kGlowTileShift;
    int2 last = min(first + kGlowTile, texelCount(texture0));
    float lit = 0.0;
    for (int y = first.y; y < last.y; ++y) {
        for (int x = first.x; x < last.x; ++x) {
            if (any(texture0.Load(int3(x, y, 0)) != 0.0)) {
                lit = 1.0;
            }
        }
    }
    return float4(lit, 0.0, 0.0, 0.0);
}
