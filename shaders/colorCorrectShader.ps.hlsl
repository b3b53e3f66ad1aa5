// Colour correction of the straight colour: hue rotation and luminance and chroma scales
// in YUV, then contrast around mid grey and brightness; saturated on request.
#include "TexelRead.hlsli"
#include "YuvSpace.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float brightness;
    float contrast;
    float hue;
    float luminance;
    float chroma;
    int processSaturate;
    int processYUV;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 c = readTexel(texture0, pixelOf(pos));
    float a = c.a;
    if (a < 0.001) {
        return c;
    }
    float3 rgb = c.rgb / a;
    if (processYUV != 0) {
        float3 yuv = yuvOf(rgb);
        float s = sin(hue);
        float k = cos(hue);
        float2 uv = float2(yuv.y * k - yuv.z * s, yuv.y * s + yuv.z * k) * chroma;
        rgb = fromLumaChroma(yuv.x * luminance, uv);
    }
    rgb = rgb * contrast + brightness;
    if (processSaturate != 0) {
        rgb = saturate(rgb);
        a = saturate(a);
    }
    return float4(rgb * a, a);
}
