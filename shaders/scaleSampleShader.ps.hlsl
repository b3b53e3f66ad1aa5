// Filtered sample at the pixel's place in the source; past a ratio of 1.05 the mean of up to
// 16 x 16 samples over the pixel's footprint.
SamplerState sampler0 : register(s0);
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0)
{
    float2 inverseRatio;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    uint width;
    uint height;
    texture0.GetDimensions(width, height);
    float2 size = float2(float(width), float(height));
    float2 uv = (floor(pos.xy) + 0.5) * inverseRatio / size;
    float2 reach = abs(inverseRatio);
    if (reach.x < 1.05 && reach.y < 1.05) {
        return texture0.Sample(sampler0, uv);
    }
    int2 n = min(int2(reach * 0.5 + 1.5), int2(16, 16));
    float2 footprint = inverseRatio / size;
    float2 cell = footprint / float2(n);
    float2 origin = uv - footprint * 0.5;
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int j = 0; j < n.y; ++j) {
        for (int i = 0; i < n.x; ++i) {
            float2 at = origin + (float2(float(i), float(j)) + 0.5) * cell;
            sum += texture0.SampleGrad(sampler0, at, float2(cell.x, 0.0), float2(0.0, cell.y));
        }
    }
    return sum / float(n.x * n.y);
}
