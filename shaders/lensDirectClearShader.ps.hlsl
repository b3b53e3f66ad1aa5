// The lens blur at full resolution, tap by tap, 0 outside.
#include "LensKernel.hlsli"
