// The plain mosaic enlarge.
#include "MosaicCell.hlsli"
