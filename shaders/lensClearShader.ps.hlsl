// The lens blur at full resolution, reading 0 outside the picture.
#include "LensKernel.hlsli"
