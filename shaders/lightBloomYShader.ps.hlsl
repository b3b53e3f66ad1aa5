// The light bloom's vertical box, along the pixel's column.
#include "BloomBox.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return boxSum(int2(pos.xy), int2(0, 1));
}
