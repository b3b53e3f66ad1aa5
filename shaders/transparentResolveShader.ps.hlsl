// The translucent layer lying in front of the opaque surface, for the caller to compose over the frame.
RasterizerOrderedTexture2D<float> depthBuffer : register(u1);
RasterizerOrderedTexture2D<float4> transparentBuffer : register(u2);
RasterizerOrderedTexture2D<float> transparentDepthBuffer : register(u3);

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = int2(pos.xy);
    if (depthBuffer[p] >= transparentDepthBuffer[p]) {
        discard;
    }
    return transparentBuffer[p];
}
