// Set 0, textured, blend mode 0, for a draw whose footprint takes 2 x 2 cells at every pixel
// (decided before the draw): the general shader's mean of those four samples, times the opacity,
// with the cell count known to the compiler and no blend formulas to run.
SamplerState sampler0 : register(s0);
Texture2D texture0 : register(t0);

#include "ObjectPixel.hlsli"

float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0, float opacity : COLOR0) : SV_Target
{
    return footprintCells(texture0, sampler0, uv, footprintExtent(uv), int2(2, 2)) * opacity;
}
