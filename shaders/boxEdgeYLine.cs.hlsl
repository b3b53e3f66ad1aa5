// The vertical box pass of edge mode 2, one line per thread.
#define MODE 2
#define COMPUTE_PASS
#include "BoxBlur.hlsli"
