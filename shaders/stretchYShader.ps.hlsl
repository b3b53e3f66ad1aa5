// enlarging along one axis: linear between the two texels around (x + 0.5) x ratio - 0.5.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float ratio;
    int limit;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    float u = (float(p.y) + 0.5) * ratio - 0.5;
    int i = int(u);
    float f = u - float(i);
    float4 a = loadTexel(texture0, int2(p.x, clamp(i, 0, limit)));
    float4 b = loadTexel(texture0, int2(p.x, clamp(i + 1, 0, limit)));
    return a + (b - a) * f;
}
