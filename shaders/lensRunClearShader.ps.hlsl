// The lens blur from the kernel's runs, 0 outside.
#include "LensRuns.hlsli"
