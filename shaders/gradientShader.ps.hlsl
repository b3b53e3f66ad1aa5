// Gradation: col0 turning into col1 by the shape's weight t, over `range` pixels about the centre
// point (-offset). A zero range gives the end colour everywhere but, for the circle, at the centre.
cbuffer constant0 : register(b0)
{
    float4 col0;
    float4 col1;
    float2 offset;
    float2 direction;
    float range;
    int type;
};

float smooth(float u)
{
    u = saturate(u);
    return u * u * (3.0 - 2.0 * u);
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 q = pos.xy + offset;
    float r = range;
    float t = 0.0;
    if (type == 0) {
        t = 1.0 - smooth((dot(q, direction) + r * 0.5) / r);
    } else if (type == 1) {
        // 0 / 0 at the centre would be NaN, which the clamp does not promise to catch.
        t = r > 0.0 ? smooth(length(q) / r) : (length(q) > 0.0 ? 1.0 : 0.0);
    } else if (type == 2) {
        float2 side = float2(-direction.y, direction.x);
        t = r > 0.0 ? 1.0 - smooth((r - (abs(dot(q, direction)) + abs(dot(q, side)))) / r) : 1.0;
    } else if (type == 3) {
        t = r > 0.0 ? 1.0 - smooth((r - abs(dot(q, direction))) / r) : 1.0;
    }
    return col0 + t * (col1 - col0);
}
