// A picture with up to four blurs worked on reduced cells added onto it as layers: the picture's
// texel at the pixel less origin (0 outside), then each blur read between its cells' centres
// (uv = pixel centre x reading.xy + reading.zw; 0 beyond the cells) added, colours summed and
// alpha a + alpha x (1 - a). Writes every pixel.
#include "TexelRead.hlsli"

SamplerState sampler0 : register(s0);
Texture2D picture : register(t0);
Texture2D cells0 : register(t1);
Texture2D cells1 : register(t2);
Texture2D cells2 : register(t3);
Texture2D cells3 : register(t4);
cbuffer constant0 : register(b0)
{
    float4 reading0;
    float4 reading1;
    float4 reading2;
    float4 reading3;
    int2 origin;
};

float4 addLayer(float4 under, float4 layer)
{
    return float4(under.rgb + layer.rgb, layer.a + under.a * (1.0 - layer.a));
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 c = readTexel(picture, pixelOf(pos) - origin);
    c = addLayer(c, cells0.SampleLevel(sampler0, pos.xy * reading0.xy + reading0.zw, 0.0));
    c = addLayer(c, cells1.SampleLevel(sampler0, pos.xy * reading1.xy + reading1.zw, 0.0));
    c = addLayer(c, cells2.SampleLevel(sampler0, pos.xy * reading2.xy + reading2.zw, 0.0));
    c = addLayer(c, cells3.SampleLevel(sampler0, pos.xy * reading3.xy + reading3.zw, 0.0));
    return c;
}
