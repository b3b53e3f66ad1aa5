// The drop shadow's image: the picture over the shadow, color times the blurred alpha; each
// placed at its corner in the output.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);
cbuffer constant0 : register(b0)
{
    float4 color;
    int2 shadowAt;
    int2 pictureAt;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    float4 picture = readTexel(texture0, p - pictureAt);
    float4 shadow = color * readTexel(texture1, p - shadowAt).r;
    return picture + shadow * (1.0 - picture.a);
}
