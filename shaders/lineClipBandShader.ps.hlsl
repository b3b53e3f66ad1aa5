// Line clip, band: a positive range keeps a band of half-width range along the line, a negative one removes it.
cbuffer constant0 : register(b0)
{
    float2 offset;
    float2 direction;
    float length;
    float range;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float d = dot(pos.xy + offset, direction);
    float t = saturate((range - sign(range) * abs(d)) / length);
    return float4(0.0, 0.0, 0.0, t * t * (3.0 - 2.0 * t));
}
