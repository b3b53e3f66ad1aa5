// The horizontal box pass of edge mode 2, one line per thread.
#define AXIS_X
#define MODE 2
#define COMPUTE_PASS
#include "BoxBlur.hlsli"
