// The pattern of the border and the frame line, tiled from the output's top-left corner, unfiltered.
#ifndef PATTERN_TILE_HLSLI
#define PATTERN_TILE_HLSLI

Texture2D pattern : register(t1);

float4 patternTexel(float4 pos)
{
    uint width;
    uint height;
    pattern.GetDimensions(width, height);
    uint2 p = uint2(pos.xy);
    return pattern.Load(int3(int(p.x % width), int(p.y % height), 0));
}

#endif
