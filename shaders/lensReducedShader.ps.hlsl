// The lens blur on the reduced picture through sampler 0.
#define LENS_REDUCED
#include "LensKernel.hlsli"
