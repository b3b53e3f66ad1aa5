// The YUV of the colour filters and the blend modes (channels 0..1).
#ifndef YUV_SPACE_HLSLI
#define YUV_SPACE_HLSLI

float lumaOf(float3 c)
{
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

float2 chromaOf(float3 c)
{
    return float2(-0.169 * c.r - 0.331 * c.g + 0.5 * c.b, 0.5 * c.r - 0.419 * c.g - 0.081 * c.b);
}

float3 fromLumaChroma(float y, float2 cbcr)
{
    return float3(y + 1.402 * cbcr.y, y - 0.344 * cbcr.x - 0.714 * cbcr.y, y + 1.772 * cbcr.x);
}

float3 yuvOf(float3 c)
{
    return float3(lumaOf(c), chromaOf(c));
}

float3 rgbOf(float3 yuv)
{
    return fromLumaChroma(yuv.x, yuv.yz);
}

#endif
