// The vertical box pass of edge mode 2, per pixel.
#define MODE 2
#include "BoxBlur.hlsli"
