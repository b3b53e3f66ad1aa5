// Coloured vertices with normals (Media::XYZ_COL_NORM): as colorPlainVertexShader, plus the rotated normal.
#include "ObjectVertex.hlsli"

ColorNormalOutput main(float3 position : POSITION, float3 normal : NORMAL, float4 color : COLOR)
{
    ColorNormalOutput o;
    o.pos = transformed(projection, position);
    o.color = fadedColor(color);
    o.normal = worldNormal(normal);
    return o;
}
