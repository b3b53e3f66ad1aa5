// The camera's guide lines in the edit preview: hidden behind drawn surfaces, faded within half a
// unit of them, and kept in the translucent layer when translucent, so that the resolve lays them
// over the frame.
RasterizerOrderedTexture2D<float> depthBuffer : register(u1);
RasterizerOrderedTexture2D<float4> transparentBuffer : register(u2);
RasterizerOrderedTexture2D<float> transparentDepthBuffer : register(u3);

cbuffer Constant : register(b0)
{
    float4 color;
};

// How far each component lies outside [0, 1].
float2 outside(float2 t)
{
    return max(t, 1.0) - 1.0 - min(t, 0.0);
}

float4 main(float4 pos : SV_Position, float4 uv : TEXCOORD0) : SV_Target
{
    // Derivatives before the first discard (see ObjectPixel.hlsli).
    float2 t = uv.xy;
    float2 dx = ddx(t);
    float2 dy = ddy(t);
    float2 s = outside(t - dx) + outside(t + dx) + outside(t - dy) + outside(t + dy);
    float coverage = max(0.0, 1.0 - abs(s.y - s.x));
    int2 p = int2(pos.xy);
    float z = pos.z;
    float d = depthBuffer[p];
    float o = 1.0;
    if (d > 0.0) {
        o = 51.2 / d - 51.2 / z + 0.5;
        if (o <= 0.0) {
            discard;
        }
    }
    float4 c = color * coverage * (1.0 - saturate(z * 0.000001));
    if (o < 1.0) {
        return o * c;
    }
    if (c.a < 0.99) {
        if (c.a < 0.001) {
            discard;
        }
        float4 T = transparentBuffer[p];
        if (z >= transparentDepthBuffer[p]) {
            transparentDepthBuffer[p] = z;
            T = T * (1.0 - c.a) + c;
        } else {
            T = c * (1.0 - T.a) + T;
        }
        transparentBuffer[p] = T;
        discard;
    }
    if (transparentDepthBuffer[p] < z) {
        transparentDepthBuffer[p] = z;
        transparentBuffer[p] = float4(0.0, 0.0, 0.0, 0.0);
    }
    depthBuffer[p] = z;
    return c;
}
