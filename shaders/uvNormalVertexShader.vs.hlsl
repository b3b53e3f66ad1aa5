// Textured vertices with normals (Media::XYZ_UV_NORM): as uvPlainVertexShader, plus the rotated normal.
#include "ObjectVertex.hlsli"

UvNormalOutput main(float3 position : POSITION, float3 normal : NORMAL, float2 uv : TEXUV, float opacity : COLOR)
{
    UvNormalOutput o;
    o.pos = transformed(projection, position);
    o.uv = uv;
    o.opacity = opacity * alpha;
    o.normal = worldNormal(normal);
    return o;
}
