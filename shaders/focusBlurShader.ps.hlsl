// Depth-of-field blur: the mean of up to 16 x 16 cells over r texels around the pixel, weighted by
// a cone and by the smaller of the two radii; neighbours past the limit (66, or 64 for a pixel of
// radius above 64, such as the empty background's 65) stand in with the centre colour.
SamplerState ss : register(s0);
Texture2D tex : register(t0);
Texture2D blur : register(t1);

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = int2(pos.xy);
    float r = blur.Load(int3(p, 0)).r;
    uint width;
    uint height;
    tex.GetDimensions(width, height);
    float2 size = float2(float(width), float(height));
    float2 uv = (float2(p) + 0.5) / size;
    float4 C = tex.SampleLevel(ss, uv, 0.0);
    if (r < 1.05) {
        return C;
    }
    float limit = r <= 64.0 ? 66.0 : 64.0;
    int n = clamp(int(r * 0.5 + 1.5), 1, 16);
    float halfN = float(n) * 0.5;
    float2 extent = r / size;
    float2 cell = extent / float(n);
    float2 origin = uv - extent * 0.5;
    float centre = float(n - 1) * 0.5;
    float4 sum = C * halfN;
    float total = halfN;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            float2 at = origin + (float2(float(i), float(j)) + 0.5) * cell;
            float rs = blur.SampleLevel(ss, at, 0.0).r;
            float w = (halfN - length(float2(float(i), float(j)) - centre)) * min(r, rs);
            sum += (rs <= limit ? tex.SampleLevel(ss, at, 0.0) : C) * w;
            total += w;
        }
    }
    return sum / total;
}
