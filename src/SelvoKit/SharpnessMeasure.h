#pragma once

#include "SelvoKit/GreyImage.h"

namespace SelvoKit {

// The variance of the Laplacian (4-neighbour) in the sharpest of 4 × 4 tiles of `grey`; the border rows and
// columns belong to no tile. 0 for a uniform picture; larger is sharper, with no fixed upper bound.
double laplacianSharpness(const GreyImage& grey);

} // namespace SelvoKit
