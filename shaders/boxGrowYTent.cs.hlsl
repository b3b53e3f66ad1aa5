// Both vertical box passes of edge mode 0 in one, one segment of a line per thread.
#define MODE 0
#include "BoxTent.hlsli"
