#pragma once
// Sine and cosine of a double, in integer arithmetic. The argument is reduced modulo pi / 2
// with enough bits of 2 / pi for any double, and the series is summed in 160-bit fixed point,
// so the results are the correctly rounded values (to nearest) but for arguments within about
// 2^-45 of an ulp of a tie, which no double is known to come that close to. Infinities and
// NaNs give a quiet NaN.

#include "dos/soft_float.h"

namespace maths {

soft_float::Double sine(soft_float::Double x);
soft_float::Double cosine(soft_float::Double x);

} // namespace maths
