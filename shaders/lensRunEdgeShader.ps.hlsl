// The lens blur from the kernel's runs, the edge repeated.
#define LENS_CLAMP
#include "LensRuns.hlsli"
