// The lens blur at full resolution, tap by tap, the edge repeated.
#define LENS_CLAMP
#include "LensKernel.hlsli"
