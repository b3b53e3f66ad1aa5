// Fan clip of a sector narrower than 180 degrees: transparent between the two edges, with a soft
// edge of 2 `range`; the `directionL` term keeps the soft region from spreading at the apex.
cbuffer constant0 : register(b0)
{
    float2 offset;
    float2 directionS;
    float2 directionE;
    float2 directionL;
    float range;
    float limit;
};

float smooth(float t)
{
    t = saturate(t);
    return t * t * (3.0 - 2.0 * t);
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 q = pos.xy + offset;
    float sS = dot(q, directionS);
    float sE = dot(q, directionE);
    float sL = dot(q, directionL);
    float m = 1.0 - smooth((range - max(sS, sE)) / (2.0 * range)) * smooth((limit - sL) / limit);
    return float4(0.0, 0.0, 0.0, m);
}
