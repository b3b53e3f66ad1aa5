// Fan clip of a sector of 180 degrees or more: opaque only where the pixel lies outside both edges.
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
    float m = smooth((min(sS, sE) + range) / (2.0 * range)) * smooth((sL + limit) / limit);
    return float4(0.0, 0.0, 0.0, m);
}
