// One texel per 16 x 16 tile of the glow buffer: 1 when a streak tap of one of its pixels may fall
// in a lit tile of the light (texture0, from glowLightTiles), else 0. The taps are those of
// glowRayShader; their texel ranges are widened by one against rounding, so a 0 is certain.
#include "DirectionStep.hlsli"
#include "GlowTile.hlsli"

// Whether a lit tile holds one of the light texels from lo to hi (positions, truncated as the taps are).
bool litBetween(float2 lo, float2 hi, int2 tiles)
{
    int2 first = max(int2(floor(lo)) - 1, int2(0, 0)) >> kGlowTileShift;
    int2 last = min(int2(floor(hi)) + 1, (tiles << kGlowTileShift) - 1) >> kGlowTileShift;
    bool lit = false;
    for (int y = first.y; y <= last.y; ++y) {
        for (int x = first.x; x <= last.x; ++x) {
            lit = lit || texture0.Load(int3(x, y, 0)).x != 0.0;
        }
    }
    return lit;
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 tiles = texelCount(texture0);
    // The centres of the tile's first and last pixels, moved into the light.
    float2 lo = float2(pixelOf(pos) << kGlowTileShift) + 0.5 + offset;
    float2 hi = lo + float(kGlowTile - 1);
    bool lit = litBetween(lo, hi, tiles);
    for (int i = 1; i < sampleNum && !lit; ++i) {
        float2 forward = float(i) * step;
        float2 backward = -float(i) * step * stepRatio;
        lit = litBetween(lo + forward, hi + forward, tiles) || litBetween(lo + backward, hi + backward, tiles);
    }
    return float4(lit ? 1.0 : 0.0, 0.0, 0.0, 0.0);
}
