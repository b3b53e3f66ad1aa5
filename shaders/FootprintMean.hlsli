// The mean of n.x x n.y bilinear samples at the cell centres of a box of extent (texture units)
// centred on centre. Gradients of one cell would let the sampler filter over each cell, but the
// textures have one level and filter both ways alike: level 0 gives the same samples, and the
// software rasterizer reads it far faster.
float4 footprintMean(Texture2D picture, SamplerState linearSampler, float2 centre, float2 extent, int2 n)
{
    float2 cell = extent / float2(n);
    float2 origin = centre - extent * 0.5;
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    // One flat loop: the software rasterizer runs a nested loop with a per-pixel bound slower.
    int count = n.x * n.y;
    for (int c = 0; c < count; ++c) {
        int j = c / n.x;
        int i = c - j * n.x;
        sum += picture.SampleLevel(linearSampler, origin + (float2(float(i), float(j)) + 0.5) * cell, 0.0);
    }
    return sum / float(count);
}

// Per axis, how many samples a footprint of |extent| texels takes: min(trunc(|extent| / 2 + 1.5), 16).
int2 footprintCount(float2 extent)
{
    return min(int2(abs(extent) * 0.5 + 1.5), int2(16, 16));
}
