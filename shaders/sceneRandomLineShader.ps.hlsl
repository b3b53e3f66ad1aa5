// Strip k of the picture is drawn while its random value is not below the ratio.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
Texture2D random : register(t1);
cbuffer constant0 : register(b0)
{
    float ratio;
    uint divideX;
    uint divideY;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    const int2 size = texelCount(texture0);
    const int2 p = pixelOf(pos);
    const uint k = (uint(p.x) * divideX) / uint(size.x) + (uint(p.y) * divideY) / uint(size.y);
    const float r = random.Load(int3(int(k % 256u), int(k / 256u), 0)).r;
    if (r < ratio) {
        discard;
    }
    return texture0.Load(int3(p, 0));
}
