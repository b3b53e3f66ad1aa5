// The radial blur from running sums along rays. Around the centre, each quadrant has rays from
// its first axis to its second, at even steps of |y| / (|x| + |y|) of their direction (about
// the angle, without its arc tangent); a ray's row holds the integral of the picture
// along it from the centre, one column a radialStep, the picture read at whole texels (the integer
// parts of the positions, 0 outside) as the direct sum reads it. A ray that runs along an axis keeps
// to its quadrant's side of the texel boundary it may lie on, so no pixel beside an axis mixes in
// the row across it. A pixel's mean over its segment toward the centre is then the difference of
// two integrals of its own ray, interpolated between the two rows beside it. The pixels whose
// segments are short, where a row's texels and the samples' texels part most, take the direct sum
// in a pass of their own.
#ifndef RADIAL_TABLE_HLSLI
#define RADIAL_TABLE_HLSLI

cbuffer constant0 : register(b0)
{
    int sampleNum;
    float sampleStep;
    float2 center;
    float2 offset;
    // Intervals of a quadrant: its rows are rayIntervals + 1.
    float rayIntervals;
    float radialStep;
    float2 tableScale;
    float nudge;
};

// Where a ray of a quadrant lies between its first axis (0) and its second (1).
float rayPlace(float2 away)
{
    float2 a = abs(away);
    return a.y / max(a.x + a.y, 1e-20);
}

#endif
