// Set 3, textured: the shadow map (cleared to 1) keeps the nearest depth and its square.
SamplerState sampler0 : register(s0);
Texture2D texture0 : register(t0);
RasterizerOrderedTexture2D<float4> depthBuffer : register(u0);

void main(float4 pos : SV_Position, float2 uv : TEXCOORD0, float opacity : COLOR0)
{
    // Sampled before the first discard.
    float4 t = texture0.Sample(sampler0, uv);
    int2 p = int2(pos.xy);
    float z = pos.z;
    if (!(z < depthBuffer[p].x)) {
        discard;
    }
    if (t.a * opacity < 0.5) {
        discard;
    }
    depthBuffer[p] = float4(z, z * z, z, z);
}
