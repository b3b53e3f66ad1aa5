// Guide lines of the camera: ends already divided by w, with (along, across, 1, unused) as coordinates.
struct Output {
    float4 pos : SV_Position;
    float4 uv : TEXCOORD0;
};

Output main(float3 position : POSITION, float4 uv : TEXCOORD)
{
    Output o;
    o.pos = float4(position, 1.0);
    o.uv = uv;
    return o;
}
