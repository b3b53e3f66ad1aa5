// The light bloom's horizontal box, along the pixel's row.
#include "BloomBox.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return boxSum(int2(pos.xy), int2(1, 0));
}
