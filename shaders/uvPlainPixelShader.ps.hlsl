// Set 0, textured: the footprint sample times the opacity, or the blend mode over frameBuffer.
SamplerState sampler0 : register(s0);
Texture2D texture0 : register(t0);

#include "ObjectPixel.hlsli"

float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0, float opacity : COLOR0) : SV_Target
{
    float4 s = footprintSample(texture0, sampler0, uv);
    return plainOutput(s, opacity, pixelOf(pos));
}
