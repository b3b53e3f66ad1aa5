// The horizontal box pass of edge mode 1, one line per thread.
#define AXIS_X
#define MODE 1
#define COMPUTE_PASS
#include "BoxBlur.hlsli"
