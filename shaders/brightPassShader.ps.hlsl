// Y = luma; k = max(Y - threshold, 0) x ratio; rgb = min(T.rgb x k, limit); a = min(k, 1).
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float threshold;
    float ratio;
    float limit;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 t = readTexel(texture0, pixelOf(pos));
    float y = 0.299 * t.r + 0.587 * t.g + 0.114 * t.b;
    float k = max(y - threshold, 0.0) * ratio;
    return float4(min(t.rgb * k, limit), min(k, 1.0));
}
