// Edge extraction, alpha edges.
#define Value float
float valueOf(float4 t)
{
    return t.a;
}
float gradientLength(float gx, float gy)
{
    return sqrt(gx * gx + gy * gy);
}
#include "EdgeLines.hlsli"
