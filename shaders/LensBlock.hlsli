// Texels a block of the lens blur's row prefix sums starts apart, and the sums a block holds: a block
// reaches past the next one's start by the widest kernel read at full resolution, so that a run
// starting in a block ends in it and takes two reads. LENS_PIECES: vectors of the kernel's pieces
// the blur's constants hold, enough for any kernel of up to 79 x 79 taps.
#ifndef LENS_BLOCK
#define LENS_BLOCK 128
#define LENS_SPAN (LENS_BLOCK + 80)
#define LENS_PIECES 3136
#endif
