// Target 0 = T0(pixel), target 1 = T1(pixel) (the second output feeds dual-source blending).
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);

struct Output {
    float4 target0 : SV_Target0;
    float4 target1 : SV_Target1;
};

Output main(float4 pos : SV_Position)
{
    Output o;
    o.target0 = readTexel(texture0, pixelOf(pos));
    o.target1 = readTexel(texture1, pixelOf(pos));
    return o;
}
