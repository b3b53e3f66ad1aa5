// Blur radius of each pixel from its distance to the focus (65 where nothing was drawn, at most 64).
Texture2D depthBuffer : register(t0);
Texture2D transparentDepthBuffer : register(t1);
Texture2D transparentBuffer : register(t2);

cbuffer constant0 : register(b0)
{
    float focusDepth;  // distance in focus
    float level;       // blur strength
};

float main(float4 pos : SV_Position) : SV_Target
{
    int3 p = int3(int2(pos.xy), 0);
    float depth = depthBuffer.Load(p).r;
    float transparentDepth = transparentDepthBuffer.Load(p).r;
    if (depth < transparentDepth && (depth <= 0.0 || transparentBuffer.Load(p).a > 0.5)) {
        depth = transparentDepth;
    }
    if (depth <= 0.0) {
        return 65.0;
    }
    float away = 51.2 / depth;
    return min(abs((away - focusDepth) / away) * level, 64.0);
}
