// The vertical box pass of edge mode 0, one segment of a line per thread.
#define MODE 0
#include "BoxBlur.hlsli"
