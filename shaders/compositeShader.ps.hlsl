// Image composite: the picture's pixel c = p x scale + offset for the output pixel centre p. A
// reduction (|scale| from 1.05 up) averages n x n bilinear samples spread over the pixel's footprint,
// n = min(trunc(|scale| / 2 + 1.5), 16) per axis. The textures have one level and the samplers
// filter both ways alike, so the footprint's gradients could choose nothing: level 0 is sampled
// directly, which the software rasterizer does far faster. Types 3 and 4 give the luminance of
// the premultiplied colour on all four channels.
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);
cbuffer constant0 : register(b0)
{
    float2 scale;
    float2 offset;
    int type;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    uint width;
    uint height;
    texture0.GetDimensions(width, height);
    float2 size = float2(float(width), float(height));
    float2 uv = (pos.xy * scale + offset) / size;
    float2 k = abs(scale);
    float4 colour;
    if (k.x < 1.05 && k.y < 1.05) {
        colour = texture0.SampleLevel(sampler0, uv, 0.0);
    } else {
        int2 n = min(int2(k * 0.5 + 1.5), int2(16, 16));
        float2 spacing = scale / (size * float2(n));
        float2 origin = uv - scale / size * 0.5;
        float4 sum = float4(0.0, 0.0, 0.0, 0.0);
        // One flat loop: the software rasterizer runs a nested loop with a per-pixel bound slower.
        int count = n.x * n.y;
        for (int c = 0; c < count; ++c) {
            int j = c / n.x;
            int i = c - j * n.x;
            float2 at = origin + (float2(float(i), float(j)) + 0.5) * spacing;
            sum += texture0.SampleLevel(sampler0, at, 0.0);
        }
        colour = sum / float(count);
    }
    if (type >= 3) {
        float luminance = dot(colour.rgb, float3(0.299, 0.587, 0.114));
        return float4(luminance, luminance, luminance, luminance);
    }
    return colour;
}
