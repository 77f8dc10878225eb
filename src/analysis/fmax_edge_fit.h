#pragma once
// The band edge refined by fitting the blurred shape of the band around it.
//
// The half-height point of a band's fall lies at the edge only for a flat band (parabolic flow):
// a blur (window, smoothing, f-max moving within the block) spreads a step evenly to both sides.
// A blunt profile piles its power up against the edge, and the blur spreads that pile beyond
// it, so the half height reads high by about the blur's half width. The band is therefore
// modelled as a power law (e - f)^beta up to the edge e (beta 0 is flat, -5/7 the blunt n = 7
// profile), blurred by a Gaussian: the exponent comes from the band's centroid, which no
// symmetric blur moves; the edge and the blur's width from a least-squares fit to the smoothed
// spectrum around the half-height edge.
#include <cstdint>

namespace orv {

// sm: smoothed power by distance from 0 Hz (valid over cut + 1..lim), pn the noise power, e0 the
// half-height edge in bins, width the smoothing's width in bins (sets the fit's range and its
// smallest blur). Returns the fitted edge in bins, or e0 when the range is too short for a fit.
// Allocates nothing.
double fitted_band_edge(const double* sm, int32_t cut, int32_t lim, double pn, double e0,
                        double width);

}  // namespace orv
