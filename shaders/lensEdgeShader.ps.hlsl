// The lens blur at full resolution, the edge repeated.
#define LENS_CLAMP
#include "LensKernel.hlsli"
