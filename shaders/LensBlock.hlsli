// Texels a block of the lens blur's row prefix sums starts apart, and the sums a block holds: a block
// reaches past the next one's start by the widest kernel read at full resolution, so that a run
// starting in a block ends in it and takes two reads.
#ifndef LENS_BLOCK
#define LENS_BLOCK 128
#define LENS_SPAN (LENS_BLOCK + 80)
#endif
