// The radial blur from running sums along rays. Around the centre, each quadrant has rays from
// its first axis to its second, at even steps of |y| / (|x| + |y|) of their direction (about
// the angle, without its arc tangent). Walking out along a ray, the picture read at whole texels
// (the integer parts of the positions, 0 outside) as the direct sum reads it, a ray's row holds
// either the integral of the picture from the centre, one column a radialStep (radialTable), or
// at each column the mean over the segment of a pixel on the ray at the column's distance, the
// difference of two integrals over the segment's length (radialMean): columns about radialStep
// apart out to the picture's reach and coarseStep apart beyond, where only the segment's inner
// end still meets the picture and the mean changes slowly. A pixel's mean is then read between
// the two rows beside it: from two integrals of its own distance, or from the means of the two
// columns beside it, one read where the picture drawn has many more pixels than the table. A ray
// that runs along an axis keeps to its quadrant's side of the texel boundary it may lie on, so no
// pixel beside an axis mixes in the row across it. The pixels whose segments are short, where a
// row's texels and the samples' texels part most, take the direct sum in a pass of their own.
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
    // In the table of means: up to column fineColumns a column's segment ends outside on the ray's
    // point of the same number, radialStep apart; the columns beyond are coarseStep apart.
    float fineColumns;
    float coarseStep;
};

// Where a ray of a quadrant lies between its first axis (0) and its second (1).
float rayPlace(float2 away)
{
    float2 a = abs(away);
    return a.y / max(a.x + a.y, 1e-20);
}

// The table's row, between the rows of the two rays beside it, of a pixel `away` from the centre.
// A sample lies on the left of the centre's column when the pixel does, and so on.
float rayRow(float2 away)
{
    int quadrant = (away.x < 0.0 ? 1 : 0) + (away.y < 0.0 ? 2 : 0);
    return float(quadrant) * (rayIntervals + 1.0) + rayPlace(away) * rayIntervals;
}

// The ray of the table's row `row`: its direction, and the point it starts from, kept on its
// quadrant's side of the texel boundary through the centre.
float2 rayStart(int row, out float2 direction)
{
    int perQuadrant = int(rayIntervals) + 1;
    int quadrant = row / perQuadrant;
    float place = float(row - quadrant * perQuadrant) / rayIntervals;
    float2 side = float2((quadrant & 1) != 0 ? -1.0 : 1.0, (quadrant & 2) != 0 ? -1.0 : 1.0);
    direction = side * normalize(float2(1.0 - place, place));
    return center - float2(side.x < 0.0 ? nudge : 0.0, side.y < 0.0 ? nudge : 0.0);
}

// The column of a distance from the centre.
float radialColumn(float r)
{
    float fineStep = radialStep / (1.0 + 0.5 * sampleStep);
    float fineReach = fineColumns * fineStep;
    return min(r, fineReach) / fineStep + max(r - fineReach, 0.0) / coarseStep;
}

#endif
