#pragma once
// Sine and cosine of a double, in integer arithmetic. The argument is reduced modulo pi / 2
// with enough bits of 2 / pi for any double, and the series is summed in 160-bit fixed point,
// which keeps at least 98 significant bits even for the double nearest a multiple of pi / 2.
// The result is the correctly rounded one (to nearest) unless the exact value lies within
// about 2^-45 ulp of halfway between two doubles. Infinities and NaNs give a quiet NaN.

#include "dos/soft_float.h"

namespace maths {

soft_float::Double sine(soft_float::Double x);
soft_float::Double cosine(soft_float::Double x);

} // namespace maths
