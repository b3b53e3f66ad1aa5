// T(p): the texel at p without filtering, zero outside the texture. GL does not
// promise zero for an out-of-range fetch, so the bounds are tested here.
#ifndef TEXEL_READ_HLSLI
#define TEXEL_READ_HLSLI

float4 readTexel(Texture2D tex, int2 p)
{
    uint width;
    uint height;
    tex.GetDimensions(width, height);
    if (p.x < 0 || p.y < 0 || p.x >= int(width) || p.y >= int(height)) {
        return float4(0.0, 0.0, 0.0, 0.0);
    }
    return tex.Load(int3(p, 0));
}

// T(p) for a p the caller keeps inside the texture: no bounds test, which costs as much
// as the fetch itself on a software rasteriser.
float4 loadTexel(Texture2D tex, int2 p)
{
    return tex.Load(int3(p, 0));
}

int2 texelCount(Texture2D tex)
{
    uint width;
    uint height;
    tex.GetDimensions(width, height);
    return int2(int(width), int(height));
}

// The integer texel under the pixel centre.
int2 pixelOf(float4 pos)
{
    return int2(pos.xy);
}

#endif
