// Texels a block of the lens blur's row prefix sums: at least the widest kernel read at full
// resolution, so that a run spans at most two blocks.
#ifndef LENS_BLOCK
#define LENS_BLOCK 128
#endif
