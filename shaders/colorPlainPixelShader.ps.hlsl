// Set 0, coloured: the faded vertex colour, or the blend mode over frameBuffer.
#include "ObjectPixel.hlsli"

float4 main(float4 pos : SV_Position, float4 color : COLOR0) : SV_Target
{
    return plainOutput(color, 1.0, pixelOf(pos));
}
