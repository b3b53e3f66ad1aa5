// type 2: (2 T(x, y) + T(x, y - 1) + T(x, y + 1)) / 4; else rows whose parity differs from type
// become the mean of their neighbours. Rows clamped to the texture.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    int type;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    int last = texelCount(texture0).y - 1;
    float4 above = readTexel(texture0, int2(p.x, clamp(p.y - 1, 0, last)));
    float4 below = readTexel(texture0, int2(p.x, clamp(p.y + 1, 0, last)));
    float4 c = readTexel(texture0, p);
    if (type == 2) {
        return (2.0 * c + above + below) / 4.0;
    }
    if ((p.y & 1) != type) {
        return (above + below) / 2.0;
    }
    return c;
}
