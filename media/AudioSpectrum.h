#pragma once

#include <vector>

namespace Media {

// The unnormalised 2048-point transform with a positive exponent, in place and
// in natural bin order; im is cleared first, so re alone is the input.
void fft(std::vector<float>& re, std::vector<float>& im);

}  // namespace Media
