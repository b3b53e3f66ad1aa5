// The light bloom's box: the sum of the 2 range + 1 texels around p along step (one axis),
// times divive. Texels outside the picture count as 0, so only those inside are read.
#ifndef BLOOM_BOX_HLSLI
#define BLOOM_BOX_HLSLI

Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0)
{
    int range;
    float divive;
};

float4 boxSum(int2 p, int2 step)
{
    uint width;
    uint height;
    texture0.GetDimensions(width, height);
    int at = p.x * step.x + p.y * step.y;
    int last = int(width) * step.x + int(height) * step.y - 1;
    int first = max(-range, -at);
    int end = min(range, last - at);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int i = first; i <= end; ++i) {
        sum += texture0.Load(int3(p + step * i, 0));
    }
    return sum * divive;
}

#endif
