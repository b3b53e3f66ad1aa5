// c = T(pixel + offset); pixels whose source lies outside the picture keep the target.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    int2 offset;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    const int2 size = texelCount(texture0);
    const int2 s = pixelOf(pos) + offset;
    if (s.x < 0 || s.y < 0 || s.x >= size.x || s.y >= size.y) {
        discard;
    }
    return texture0.Load(int3(s, 0));
}
