// c = mean of T over step texels from pixel x step + offset, the edge repeated past the texture.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    int step;
    int offset;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    int start = p.x * step + offset;
    int last = texelCount(texture0).x - 1;
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int k = start; k < start + step; ++k) {
        sum += readTexel(texture0, int2(clamp(k, 0, last), p.y));
    }
    return sum / float(step);
}
