// reducing along one axis: the texels under [x x ratio, x x ratio + ratio) weighted by their cover.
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
    float s = float(p.x) * ratio;
    float e = s + ratio;
    int i0 = int(s);
    float4 c = (1.0 - (s - float(i0))) * loadTexel(texture0, int2(min(i0, limit), p.y));
    for (int k = i0 + 1; float(k) < e; ++k) {
        c += min(e - float(k), 1.0) * loadTexel(texture0, int2(min(k, limit), p.y));
    }
    return c / ratio;
}
