// Normalisation as the vertex lists do it on the CPU: a zero vector stays zero (normalize()
// would give NaN, which the lighting pass multiplies into the frame); an infinite one gives NaN.
#ifndef VECTOR_RULE_HLSLI
#define VECTOR_RULE_HLSLI

float3 normalisedOrZero(float3 v)
{
    float length2 = dot(v, v);
    return length2 == 0.0 ? float3(0.0, 0.0, 0.0) : v * rsqrt(length2);
}

#endif
