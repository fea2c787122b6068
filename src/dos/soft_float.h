#pragma once
// IEEE 754 single and double precision arithmetic in integers, for a PC without a coprocessor.
// Results are those of an SSE unit: rounded to nearest, ties to even, with subnormals, no
// flush to zero. An operation on a NaN returns the first NaN operand made quiet; an invalid
// operation (inf - inf, 0 x inf, 0 / 0, inf / inf) returns the negative quiet NaN. Nothing
// here uses a floating-point type, so the code can implement the compiler's own helpers.

#include <cstdint>

namespace soft_float {

// The bits of a float and of a double.
struct Single {
	std::uint32_t bits;
};
struct Double {
	std::uint64_t bits;
};

Single add(Single a, Single b);
Single subtract(Single a, Single b);
Single multiply(Single a, Single b);
Single divide(Single a, Single b);

Double add(Double a, Double b);
Double subtract(Double a, Double b);
Double multiply(Double a, Double b);
Double divide(Double a, Double b);

// float to double (exact), double to float (rounded).
Double widen(Single a);
Single narrow(Double a);

// Truncation towards zero; NaN and values outside the int range give INT32_MIN.
std::int32_t truncate(Single a);
std::int32_t truncate(Double a);

// int to float (rounded) and to double (exact).
Single to_single(std::int32_t value);
Double to_double(std::int32_t value);

enum class Order { Less, Equal, Greater, Unordered };

// -0 equals +0; a NaN is unordered with everything, itself included.
Order compare(Single a, Single b);
Order compare(Double a, Double b);

} // namespace soft_float
