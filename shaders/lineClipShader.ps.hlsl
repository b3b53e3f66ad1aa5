// Line clip, half-plane: the mask rises across the line through the centre point over `length` pixels.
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
    float t = saturate((d + length * 0.5) / length);
    return float4(0.0, 0.0, 0.0, t * t * (3.0 - 2.0 * t));
}
