// The lighting pass's full-frame quad (40-byte vertices): position and NORMAL (the view ray) passed through.
struct Output {
    float4 pos : SV_Position;
    float3 ray : NORMAL0;
};

Output main(float3 position : POSITION, float3 normal : NORMAL)
{
    Output o;
    o.pos = float4(position, 1.0);
    o.ray = normal;
    return o;
}
