// The glow's streaks skip the 16 x 16 tiles of the glow buffer that no light can reach: one texel
// a tile, 1 where light may be, 0 where there is certainly none.
#ifndef GLOW_TILE_HLSLI
#define GLOW_TILE_HLSLI

static const int kGlowTileShift = 4;
static const int kGlowTile = 16;

#endif
