// The vertical box pass of edge mode 0, one line per thread.
#define MODE 0
#define COMPUTE_PASS
#include "BoxBlur.hlsli"
