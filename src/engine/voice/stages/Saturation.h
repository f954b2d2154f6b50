#pragma once

#include <cstddef>

namespace vorn {

/// Replaces each sample by its hyperbolic tangent, to within 1e-12, several samples at a time.
void saturate(double* samples, std::size_t count);

} // namespace vorn
