#include "dos/soft_float.h"

#include <bit>

namespace soft_float {

namespace {

// One binary interchange format. A significand here is the integer with the implicit bit
// made explicit: Precision bits for a normal number.
template <class Bits, int Precision, int ExponentBits>
struct Format {
	using U = Bits;
	static constexpr int P = Precision;
	static constexpr int Width = sizeof(U) * 8;
	static constexpr int MaxExponent = (1 << ExponentBits) - 1; // the biased exponent of inf, NaN
	static constexpr int Bias = MaxExponent >> 1;
	static constexpr U SignBit = U(1) << (Width - 1);
	static constexpr U MagnitudeMask = SignBit - 1;
	static constexpr U ImplicitBit = U(1) << (P - 1);
	static constexpr U FractionMask = ImplicitBit - 1;
	static constexpr U Infinity = U(MaxExponent) << (P - 1);
	static constexpr U QuietBit = ImplicitBit >> 1;
	static constexpr U DefaultNaN = SignBit | Infinity | QuietBit;
};

using F32 = Format<std::uint32_t, 24, 8>;
using F64 = Format<std::uint64_t, 53, 11>;

template <class F>
bool is_nan(typename F::U a)
{
	return (a & F::MagnitudeMask) > F::Infinity;
}

// The result of an operation with a NaN operand: the first NaN, quiet.
template <class F>
typename F::U propagate_nan(typename F::U a, typename F::U b)
{
	return (is_nan<F>(a) ? a : b) | F::QuietBit;
}

// m shifted right by n, with every bit shifted out ORed into the lowest bit ("sticky").
template <class U>
U shift_right_sticky(U m, int n)
{
	constexpr int width = sizeof(U) * 8;
	if (n <= 0) {
		return m;
	}
	if (n >= width) {
		return m != 0 ? 1 : 0;
	}
	return static_cast<U>((m >> n) | ((m << (width - n)) != 0 ? 1 : 0));
}

// A finite, non-zero number as significand x 2^(exponent - Bias - (P - 1)), the significand
// normalised to exactly P bits; subnormals get an exponent below 1.
template <class F>
struct Unpacked {
	typename F::U significand;
	int exponent;
};

template <class F>
Unpacked<F> unpack(typename F::U a)
{
	using U = typename F::U;
	const U magnitude = a & F::MagnitudeMask;
	const int field = static_cast<int>(magnitude >> (F::P - 1));
	const U fraction = magnitude & F::FractionMask;
	if (field != 0) {
		return {static_cast<U>(fraction | F::ImplicitBit), field};
	}
	const int shift = std::countl_zero(fraction) - (F::Width - F::P);
	return {static_cast<U>(fraction << shift), 1 - shift};
}

// Rounds and packs significand x 2^(exponent - Bias - (P - 1) - 3): three bits below the last
// one kept (guard, round, sticky). The significand has its leading bit at P + 2, or lower
// only with exponent 1 (a subnormal result). A lower exponent makes the result subnormal or
// zero; a higher one than the format holds makes it infinite.
template <class F>
typename F::U round_pack(bool negative, int exponent, typename F::U significand)
{
	using U = typename F::U;
	const U sign = negative ? F::SignBit : 0;
	if (exponent >= F::MaxExponent) {
		return sign | F::Infinity;
	}
	if (exponent < 1) {
		significand = shift_right_sticky(significand, 1 - exponent);
		exponent = 1;
	}
	const unsigned rest = static_cast<unsigned>(significand & 7);
	significand >>= 3;
	if (rest > 4 || (rest == 4 && (significand & 1) != 0)) {
		++significand;
	}
	// Adding the significand, implicit bit included, carries into the exponent: a subnormal
	// rounded up to the smallest normal, or a significand rounded up to the next power of two,
	// comes out right.
	U bits = static_cast<U>((U(static_cast<unsigned>(exponent - 1)) << (F::P - 1)) + significand);
	if (bits >= F::Infinity) {
		bits = F::Infinity;
	}
	return sign | bits;
}

template <class F>
typename F::U add_bits(typename F::U a, typename F::U b)
{
	using U = typename F::U;
	if (is_nan<F>(a) || is_nan<F>(b)) {
		return propagate_nan<F>(a, b);
	}
	U a_magnitude = a & F::MagnitudeMask;
	U b_magnitude = b & F::MagnitudeMask;
	if (a_magnitude == F::Infinity) {
		return b_magnitude == F::Infinity && ((a ^ b) & F::SignBit) != 0 ? F::DefaultNaN : a;
	}
	if (b_magnitude == F::Infinity) {
		return b;
	}
	if (a_magnitude == 0 && b_magnitude == 0) {
		// -0 only when both are -0.
		return a & b;
	}
	if (a_magnitude < b_magnitude) {
		const U t = a;
		a = b;
		b = t;
		a_magnitude = a & F::MagnitudeMask;
		b_magnitude = b & F::MagnitudeMask;
	}
	if (b_magnitude == 0) {
		return a;
	}
	// Subnormals keep exponent 1 and no implicit bit, so both line up without normalising.
	int a_exponent = static_cast<int>(a_magnitude >> (F::P - 1));
	int b_exponent = static_cast<int>(b_magnitude >> (F::P - 1));
	U a_significand = a_magnitude & F::FractionMask;
	U b_significand = b_magnitude & F::FractionMask;
	if (a_exponent == 0) {
		a_exponent = 1;
	} else {
		a_significand |= F::ImplicitBit;
	}
	if (b_exponent == 0) {
		b_exponent = 1;
	} else {
		b_significand |= F::ImplicitBit;
	}
	a_significand = static_cast<U>(a_significand << 3);
	b_significand = shift_right_sticky(static_cast<U>(b_significand << 3), a_exponent - b_exponent);

	const bool negative = (a & F::SignBit) != 0;
	constexpr U leading = F::ImplicitBit << 3;
	if (((a ^ b) & F::SignBit) != 0) {
		U difference = static_cast<U>(a_significand - b_significand);
		if (difference == 0) {
			return 0;
		}
		// Renormalise, but not below exponent 1: what is left is a subnormal.
		if (difference < leading) {
			const int shift = std::countl_zero(difference) - std::countl_zero(leading);
			const int allowed = shift < a_exponent - 1 ? shift : a_exponent - 1;
			difference = static_cast<U>(difference << allowed);
			a_exponent -= allowed;
		}
		return round_pack<F>(negative, a_exponent, difference);
	}
	U sum = static_cast<U>(a_significand + b_significand);
	if (sum >= (leading << 1)) {
		sum = shift_right_sticky(sum, 1);
		++a_exponent;
	}
	return round_pack<F>(negative, a_exponent, sum);
}

// The 2P-bit product of two significands, as two words.
struct Wide32 {
	std::uint32_t high;
	std::uint32_t low;
};
struct Wide64 {
	std::uint64_t high;
	std::uint64_t low;
};

Wide32 multiply_wide(std::uint32_t a, std::uint32_t b)
{
	const std::uint64_t product = std::uint64_t{a} * b;
	return {static_cast<std::uint32_t>(product >> 32), static_cast<std::uint32_t>(product)};
}

Wide64 multiply_wide(std::uint64_t a, std::uint64_t b)
{
	const std::uint64_t a_high = a >> 32;
	const std::uint64_t a_low = a & 0xFFFFFFFF;
	const std::uint64_t b_high = b >> 32;
	const std::uint64_t b_low = b & 0xFFFFFFFF;
	const std::uint64_t low_low = a_low * b_low;
	const std::uint64_t high_low = a_high * b_low;
	const std::uint64_t low_high = a_low * b_high;
	const std::uint64_t high_high = a_high * b_high;
	const std::uint64_t middle = (low_low >> 32) + (high_low & 0xFFFFFFFF) + (low_high & 0xFFFFFFFF);
	return {high_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32),
		(middle << 32) | (low_low & 0xFFFFFFFF)};
}

template <class F>
typename F::U multiply_bits(typename F::U a, typename F::U b)
{
	using U = typename F::U;
	if (is_nan<F>(a) || is_nan<F>(b)) {
		return propagate_nan<F>(a, b);
	}
	const U sign = (a ^ b) & F::SignBit;
	const U a_magnitude = a & F::MagnitudeMask;
	const U b_magnitude = b & F::MagnitudeMask;
	if (a_magnitude == F::Infinity || b_magnitude == F::Infinity) {
		return a_magnitude == 0 || b_magnitude == 0 ? F::DefaultNaN : sign | F::Infinity;
	}
	if (a_magnitude == 0 || b_magnitude == 0) {
		return sign;
	}
	const Unpacked<F> x = unpack<F>(a);
	const Unpacked<F> y = unpack<F>(b);
	int exponent = x.exponent + y.exponent - F::Bias;
	const auto product = multiply_wide(x.significand, y.significand);
	// The product has 2P - 1 or 2P bits; keep P + 3 of them, the rest sticky.
	int shift = F::P - 4;
	if ((product.high >> (2 * F::P - 1 - F::Width)) != 0) {
		shift = F::P - 3;
		++exponent;
	}
	const U kept = static_cast<U>((product.high << (F::Width - shift)) | (product.low >> shift));
	const U sticky = (product.low << (F::Width - shift)) != 0 ? 1 : 0;
	return round_pack<F>(sign != 0, exponent, kept | sticky);
}

template <class F>
typename F::U divide_bits(typename F::U a, typename F::U b)
{
	using U = typename F::U;
	if (is_nan<F>(a) || is_nan<F>(b)) {
		return propagate_nan<F>(a, b);
	}
	const U sign = (a ^ b) & F::SignBit;
	const U a_magnitude = a & F::MagnitudeMask;
	const U b_magnitude = b & F::MagnitudeMask;
	if (a_magnitude == F::Infinity) {
		return b_magnitude == F::Infinity ? F::DefaultNaN : sign | F::Infinity;
	}
	if (b_magnitude == F::Infinity) {
		return sign;
	}
	if (b_magnitude == 0) {
		return a_magnitude == 0 ? F::DefaultNaN : sign | F::Infinity;
	}
	if (a_magnitude == 0) {
		return sign;
	}
	const Unpacked<F> x = unpack<F>(a);
	const Unpacked<F> y = unpack<F>(b);
	int exponent = x.exponent - y.exponent + F::Bias;
	U remainder = x.significand;
	if (remainder < y.significand) {
		remainder = static_cast<U>(remainder << 1);
		--exponent;
	}
	// One quotient bit at a time, P + 3 of them; the remainder stays below twice the divisor.
	U quotient = 0;
	for (int n = 0; n < F::P + 3; ++n) {
		quotient = static_cast<U>(quotient << 1);
		if (remainder >= y.significand) {
			remainder = static_cast<U>(remainder - y.significand);
			quotient |= 1;
		}
		remainder = static_cast<U>(remainder << 1);
	}
	return round_pack<F>(sign != 0, exponent, static_cast<U>(quotient | (remainder != 0 ? 1 : 0)));
}

template <class F>
std::int32_t truncate_bits(typename F::U a)
{
	constexpr std::int32_t indefinite = INT32_MIN;
	if (is_nan<F>(a)) {
		return indefinite;
	}
	const int field = static_cast<int>((a & F::MagnitudeMask) >> (F::P - 1));
	const int power = field - F::Bias;
	if (power < 0) {
		return 0;
	}
	if (power >= 31) {
		return indefinite;
	}
	const typename F::U significand = (a & F::FractionMask) | F::ImplicitBit;
	const auto magnitude = static_cast<std::uint32_t>(
		power >= F::P - 1 ? significand << (power - (F::P - 1)) : significand >> ((F::P - 1) - power));
	const std::uint32_t value = (a & F::SignBit) != 0 ? 0U - magnitude : magnitude;
	return static_cast<std::int32_t>(value);
}

template <class F>
typename F::U from_int(std::int32_t value)
{
	using U = typename F::U;
	if (value == 0) {
		return 0;
	}
	const bool negative = value < 0;
	const auto bits = static_cast<std::uint32_t>(value);
	const std::uint32_t magnitude = negative ? 0U - bits : bits;
	const int top = 31 - std::countl_zero(magnitude);
	// The magnitude with its leading bit at P + 2.
	U significand;
	if (top > F::P + 2) {
		significand = static_cast<U>(shift_right_sticky(magnitude, top - (F::P + 2)));
	} else {
		significand = static_cast<U>(U{magnitude} << (F::P + 2 - top));
	}
	return round_pack<F>(negative, F::Bias + top, significand);
}

template <class F>
Order compare_bits(typename F::U a, typename F::U b)
{
	if (is_nan<F>(a) || is_nan<F>(b)) {
		return Order::Unordered;
	}
	if (a == b || ((a | b) & F::MagnitudeMask) == 0) {
		return Order::Equal;
	}
	const bool a_negative = (a & F::SignBit) != 0;
	const bool b_negative = (b & F::SignBit) != 0;
	if (a_negative != b_negative) {
		return a_negative ? Order::Less : Order::Greater;
	}
	const bool smaller = (a & F::MagnitudeMask) < (b & F::MagnitudeMask);
	return smaller != a_negative ? Order::Less : Order::Greater;
}

} // namespace

Single add(Single a, Single b)
{
	return {add_bits<F32>(a.bits, b.bits)};
}

Single subtract(Single a, Single b)
{
	// a - b is a + (-b) in every case, NaNs included: the sign of a NaN operand is its own.
	const std::uint32_t negated = is_nan<F32>(b.bits) ? b.bits : b.bits ^ F32::SignBit;
	return {add_bits<F32>(a.bits, negated)};
}

Single multiply(Single a, Single b)
{
	return {multiply_bits<F32>(a.bits, b.bits)};
}

Single divide(Single a, Single b)
{
	return {divide_bits<F32>(a.bits, b.bits)};
}

Double add(Double a, Double b)
{
	return {add_bits<F64>(a.bits, b.bits)};
}

Double subtract(Double a, Double b)
{
	const std::uint64_t negated = is_nan<F64>(b.bits) ? b.bits : b.bits ^ F64::SignBit;
	return {add_bits<F64>(a.bits, negated)};
}

Double multiply(Double a, Double b)
{
	return {multiply_bits<F64>(a.bits, b.bits)};
}

Double divide(Double a, Double b)
{
	return {divide_bits<F64>(a.bits, b.bits)};
}

Double widen(Single a)
{
	constexpr int extra = F64::P - F32::P;
	const std::uint64_t sign = std::uint64_t{a.bits & F32::SignBit} << 32;
	const std::uint32_t magnitude = a.bits & F32::MagnitudeMask;
	if (magnitude > F32::Infinity) {
		const std::uint64_t payload = std::uint64_t{magnitude & F32::FractionMask} << extra;
		return {sign | F64::Infinity | F64::QuietBit | payload};
	}
	if (magnitude == F32::Infinity) {
		return {sign | F64::Infinity};
	}
	if (magnitude == 0) {
		return {sign};
	}
	const Unpacked<F32> x = unpack<F32>(a.bits);
	const int exponent = x.exponent - F32::Bias + F64::Bias;
	const std::uint64_t significand = std::uint64_t{x.significand} << extra;
	return {sign | ((std::uint64_t(static_cast<unsigned>(exponent - 1)) << (F64::P - 1)) + significand)};
}

Single narrow(Double a)
{
	constexpr int extra = F64::P - F32::P;
	const bool negative = (a.bits & F64::SignBit) != 0;
	const std::uint32_t sign = negative ? F32::SignBit : 0;
	const std::uint64_t magnitude = a.bits & F64::MagnitudeMask;
	if (magnitude > F64::Infinity) {
		return {sign | F32::Infinity | F32::QuietBit |
			static_cast<std::uint32_t>((magnitude & F64::FractionMask) >> extra)};
	}
	if (magnitude == F64::Infinity) {
		return {sign | F32::Infinity};
	}
	if (magnitude == 0) {
		return {sign};
	}
	const Unpacked<F64> x = unpack<F64>(a.bits);
	const int exponent = x.exponent - F64::Bias + F32::Bias;
	const auto significand = static_cast<std::uint32_t>(shift_right_sticky(x.significand, extra - 3));
	return {round_pack<F32>(negative, exponent, significand)};
}

std::int32_t truncate(Single a)
{
	return truncate_bits<F32>(a.bits);
}

std::int32_t truncate(Double a)
{
	return truncate_bits<F64>(a.bits);
}

Single to_single(std::int32_t value)
{
	return {from_int<F32>(value)};
}

Double to_double(std::int32_t value)
{
	return {from_int<F64>(value)};
}

Order compare(Single a, Single b)
{
	return compare_bits<F32>(a.bits, b.bits);
}

Order compare(Double a, Double b)
{
	return compare_bits<F64>(a.bits, b.bits);
}

} // namespace soft_float
