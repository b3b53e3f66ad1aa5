// Both vertical box passes of edge mode 2 in one, one segment of a line per thread.
#define MODE 2
#include "BoxTent.hlsli"
