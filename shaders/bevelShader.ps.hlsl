// Raised edge: the straight colour moved by the alpha slope along step over sampleNum texels on
// each side; nearly transparent texels stay as they are.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float2 step;
    float depth;
    int sampleNum;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 t = readTexel(texture0, pixelOf(pos));
    if (t.a < 0.001) {
        return t;
    }
    float slope = 0.0;
    for (int k = 1; k <= sampleNum; ++k) {
        float2 along = float(k) * step;
        slope += readTexel(texture0, int2(pos.xy + along)).a - readTexel(texture0, int2(pos.xy - along)).a;
    }
    float3 rgb = saturate(t.rgb / t.a + slope * depth);
    return float4(rgb * t.a, t.a);
}
