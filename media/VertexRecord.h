#pragma once

#include <cstdint>

namespace Media {

// Vertex records of vertex lists and quads: 28 or 40 bytes, position first.
struct XYZ_UV {
    float x, y, z;
    float u, v;
    float alpha;
    float tail;
};

struct XYZ_UV_NORM {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float alpha;
    float tail;
};

struct XYZ_COL {
    float x, y, z;
    float r, g, b, a;
};

struct XYZ_COL_NORM {
    float x, y, z;
    float nx, ny, nz;
    float r, g, b, a;
};

static_assert(sizeof(XYZ_UV) == 28 && sizeof(XYZ_COL) == 28);
static_assert(sizeof(XYZ_UV_NORM) == 40 && sizeof(XYZ_COL_NORM) == 40);

}  // namespace Media
