// Set 3, coloured: the shadow map (cleared to 1) keeps the nearest depth and its square.
RasterizerOrderedTexture2D<float4> depthBuffer : register(u0);

void main(float4 pos : SV_Position, float opacity : COLOR0)
{
    int2 p = int2(pos.xy);
    float z = pos.z;
    if (!(z < depthBuffer[p].x)) {
        discard;
    }
    if (opacity < 0.5) {
        discard;
    }
    depthBuffer[p] = float4(z, z * z, z, z);
}
