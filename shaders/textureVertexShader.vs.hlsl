struct Output {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD;
};

Output main(float4 pos : POSITION, float2 uv : TEXCOORD)
{
    Output o;
    o.pos = pos;
    o.uv = uv;
    return o;
}
