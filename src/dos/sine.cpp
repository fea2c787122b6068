#include "dos/sine.h"

#include <bit>
#include <cstdint>

namespace maths {

namespace {

using soft_float::Double;

// Fixed point with one integer limb and five fraction limbs: limb[5] . limb[4] ... limb[0],
// the value sum(limb[k] x 2^(32k - 160)).
constexpr int Limbs = 6;
constexpr int FractionBits = 32 * (Limbs - 1);

struct Fixed {
	std::uint32_t limb[Limbs];
};

// pi / 2 to 160 fraction bits.
constexpr Fixed HalfPi = {{0x52049C11, 0x01B839A2, 0x898CC517, 0x42D18469, 0x921FB544, 0x00000001}};

// The binary fraction of 2 / pi, most significant bit first: bit 1 (worth 2^-1) is the top bit
// of the first word. 1,344 bits reach below the last bit that matters for the largest double.
constexpr std::uint32_t TwoOverPi[] = {
	0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041,
	0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C,
	0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484, 0xE99C7026, 0xB45F7E41,
	0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
	0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D,
	0x7527BAC7, 0xEBE5F17B, 0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08,
	0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D, 0xA9E39161, 0x5EE61B08,
};
constexpr int TwoOverPiWords = sizeof TwoOverPi / sizeof TwoOverPi[0];

// The 32 bits of 2 / pi from bit first (1-based, most significant first) on.
std::uint32_t two_over_pi_bits(int first)
{
	const int word = (first - 1) / 32;
	const int offset = (first - 1) % 32;
	const std::uint32_t high = word < TwoOverPiWords ? TwoOverPi[word] : 0;
	const std::uint32_t low = word + 1 < TwoOverPiWords ? TwoOverPi[word + 1] : 0;
	return offset == 0 ? high : (high << offset) | (low >> (32 - offset));
}

// The 32 bits of a little-endian number of count limbs from bit position on (0 = the lowest);
// bits below the number are 0.
std::uint32_t bits_at(const std::uint32_t* number, int count, int position)
{
	if (position < 0) {
		return position > -32 ? number[0] << -position : 0;
	}
	const int word = position / 32;
	const int offset = position % 32;
	const std::uint32_t low = word < count ? number[word] : 0;
	const std::uint32_t high = word + 1 < count ? number[word + 1] : 0;
	return offset == 0 ? low : (low >> offset) | (high << (32 - offset));
}

Fixed multiply(const Fixed& a, const Fixed& b)
{
	std::uint32_t product[2 * Limbs] = {};
	for (int i = 0; i < Limbs; ++i) {
		std::uint32_t carry = 0;
		for (int j = 0; j < Limbs; ++j) {
			const std::uint64_t t = std::uint64_t{a.limb[i]} * b.limb[j] + product[i + j] + carry;
			product[i + j] = static_cast<std::uint32_t>(t);
			carry = static_cast<std::uint32_t>(t >> 32);
		}
		product[i + Limbs] = carry;
	}
	Fixed result;
	for (int k = 0; k < Limbs; ++k) {
		result.limb[k] = product[k + Limbs - 1];
	}
	return result;
}

// Divides by a divisor below 2^16, in 16-bit steps so that every division is 32 by 32 bits.
void divide(Fixed& a, std::uint32_t divisor)
{
	std::uint32_t remainder = 0;
	for (int k = Limbs - 1; k >= 0; --k) {
		const std::uint32_t high = (remainder << 16) | (a.limb[k] >> 16);
		remainder = high % divisor;
		const std::uint32_t low = (remainder << 16) | (a.limb[k] & 0xFFFF);
		remainder = low % divisor;
		a.limb[k] = ((high / divisor) << 16) | (low / divisor);
	}
}

void add(Fixed& a, const Fixed& b)
{
	std::uint32_t carry = 0;
	for (int k = 0; k < Limbs; ++k) {
		const std::uint64_t t = std::uint64_t{a.limb[k]} + b.limb[k] + carry;
		a.limb[k] = static_cast<std::uint32_t>(t);
		carry = static_cast<std::uint32_t>(t >> 32);
	}
}

void subtract(Fixed& a, const Fixed& b)
{
	std::uint32_t borrow = 0;
	for (int k = 0; k < Limbs; ++k) {
		const std::uint64_t t = std::uint64_t{a.limb[k]} - b.limb[k] - borrow;
		a.limb[k] = static_cast<std::uint32_t>(t);
		borrow = static_cast<std::uint32_t>(t >> 32) & 1;
	}
}

bool is_zero(const Fixed& a)
{
	for (const std::uint32_t limb : a.limb) {
		if (limb != 0) {
			return false;
		}
	}
	return true;
}

// sin y = y - y^3/3! + y^5/5! - ..., for 0 <= y <= pi / 4. The terms shrink and alternate,
// so every partial sum lies between 0 and y and unsigned limbs hold them.
Fixed sine_series(const Fixed& y)
{
	const Fixed square = multiply(y, y);
	Fixed sum = y;
	Fixed term = y;
	for (std::uint32_t n = 1;; ++n) {
		term = multiply(term, square);
		divide(term, (2 * n) * (2 * n + 1));
		if (is_zero(term)) {
			return sum;
		}
		if (n % 2 == 1) {
			subtract(sum, term);
		} else {
			add(sum, term);
		}
	}
}

// cos y = 1 - (y^2/2! - y^4/4! + ...), for 0 <= y <= pi / 4, the bracket summed as above.
Fixed cosine_series(const Fixed& y)
{
	const Fixed square = multiply(y, y);
	Fixed below_one = {};
	Fixed term = {};
	term.limb[Limbs - 1] = 1;
	for (std::uint32_t n = 1;; ++n) {
		term = multiply(term, square);
		divide(term, (2 * n - 1) * (2 * n));
		if (is_zero(term)) {
			break;
		}
		if (n % 2 == 1) {
			add(below_one, term);
		} else {
			subtract(below_one, term);
		}
	}
	Fixed result = {};
	result.limb[Limbs - 1] = 1;
	subtract(result, below_one);
	return result;
}

// The double nearest a fixed-point value, ties to even, with the given sign.
Double to_double(const Fixed& value, bool negative)
{
	const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
	int top = -1;
	for (int k = Limbs - 1; k >= 0 && top < 0; --k) {
		if (value.limb[k] != 0) {
			top = 32 * k + 31 - std::countl_zero(value.limb[k]);
		}
	}
	if (top < 0) {
		return {sign};
	}
	// 53 bits from the top one down, then the guard bit and whether anything lies below it.
	const int lowest = top - 52;
	std::uint64_t significand = std::uint64_t{bits_at(value.limb, Limbs, lowest + 32)} << 32 |
		bits_at(value.limb, Limbs, lowest);
	significand &= (std::uint64_t{1} << 53) - 1;
	const bool guard = ((bits_at(value.limb, Limbs, lowest - 1) & 1) != 0);
	bool sticky = false;
	for (int position = 0; position < lowest - 1; position += 32) {
		std::uint32_t chunk = bits_at(value.limb, Limbs, position);
		if (lowest - 1 - position < 32) {
			chunk &= (std::uint32_t{1} << (lowest - 1 - position)) - 1;
		}
		sticky = sticky || chunk != 0;
	}
	if (guard && (sticky || (significand & 1) != 0)) {
		++significand;
	}
	const int exponent = top - FractionBits + 1023;
	return {sign | ((std::uint64_t(static_cast<unsigned>(exponent - 1)) << 52) + significand)};
}

struct Reduced {
	Fixed y;       // |x| - quadrant x pi / 2, made non-negative
	bool negative; // the sign y had before that
	unsigned quadrant;
};

// Reduces |x| = m x 2^e (m the 53-bit significand, |x| >= 2^-27) to y in [-pi/4, pi/4] and
// the quadrant modulo 4, from the 256 bits of 2 / pi that matter at that exponent: the bits
// worth more than 2 give multiples of 4 and are left out, those past the window less than
// 2^-200 of a quadrant.
Reduced reduce(std::uint64_t bits)
{
	const int field = static_cast<int>((bits >> 52) & 0x7FF);
	const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
	const int e = field - 1023 - 52;

	constexpr int WindowLimbs = 8;
	const int first = e - 1 > 1 ? e - 1 : 1;
	std::uint32_t window[WindowLimbs];
	for (int k = 0; k < WindowLimbs; ++k) {
		window[k] = two_over_pi_bits(first + 32 * (WindowLimbs - 1 - k));
	}
	const std::uint32_t m[2] = {
		static_cast<std::uint32_t>(significand), static_cast<std::uint32_t>(significand >> 32)};
	constexpr int ProductLimbs = WindowLimbs + 2;
	std::uint32_t product[ProductLimbs] = {};
	for (int i = 0; i < 2; ++i) {
		std::uint32_t carry = 0;
		for (int j = 0; j < WindowLimbs; ++j) {
			const std::uint64_t t = std::uint64_t{m[i]} * window[j] + product[i + j] + carry;
			product[i + j] = static_cast<std::uint32_t>(t);
			carry = static_cast<std::uint32_t>(t >> 32);
		}
		product[i + WindowLimbs] = carry;
	}
	// |x| x 2 / pi = product x 2^-point.
	const int point = first + 32 * WindowLimbs - 1 - e;

	Reduced r = {};
	r.quadrant = bits_at(product, ProductLimbs, point) & 3;
	Fixed fraction = {};
	for (int k = 0; k < Limbs - 1; ++k) {
		fraction.limb[k] = bits_at(product, ProductLimbs, point - FractionBits + 32 * k);
	}
	if ((fraction.limb[Limbs - 2] & 0x80000000) != 0) {
		// A fraction of a half or more: the next quadrant, less 1 - fraction.
		Fixed one = {};
		one.limb[Limbs - 1] = 1;
		subtract(one, fraction);
		fraction = one;
		r.quadrant = (r.quadrant + 1) & 3;
		r.negative = true;
	}
	r.y = multiply(fraction, HalfPi);
	return r;
}

constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t Infinity = std::uint64_t{0x7FF} << 52;
constexpr std::uint64_t QuietNaN = SignBit | Infinity | (std::uint64_t{1} << 51);
constexpr std::uint64_t One = std::uint64_t{1023} << 52;
// Below this magnitude sin x rounds to x and cos x to 1.
constexpr std::uint64_t Tiny = std::uint64_t{1023 - 27} << 52;

} // namespace

Double sine(Double x)
{
	const std::uint64_t magnitude = x.bits & ~SignBit;
	if (magnitude >= Infinity) {
		return {magnitude > Infinity ? x.bits | (std::uint64_t{1} << 51) : QuietNaN};
	}
	if (magnitude < Tiny) {
		return x;
	}
	const Reduced r = reduce(magnitude);
	// sin(q pi/2 + y) is sin y, cos y, -sin y, -cos y for q = 0, 1, 2, 3.
	const bool odd = (r.quadrant & 1) != 0;
	const Fixed value = odd ? cosine_series(r.y) : sine_series(r.y);
	bool negative = (r.quadrant & 2) != 0;
	if (!odd && r.negative) {
		negative = !negative;
	}
	if ((x.bits & SignBit) != 0) {
		negative = !negative;
	}
	return to_double(value, negative);
}

Double cosine(Double x)
{
	const std::uint64_t magnitude = x.bits & ~SignBit;
	if (magnitude >= Infinity) {
		return {magnitude > Infinity ? x.bits | (std::uint64_t{1} << 51) : QuietNaN};
	}
	if (magnitude < Tiny) {
		return {One};
	}
	const Reduced r = reduce(magnitude);
	// cos(q pi/2 + y) is cos y, -sin y, -cos y, sin y for q = 0, 1, 2, 3.
	const bool odd = (r.quadrant & 1) != 0;
	const Fixed value = odd ? sine_series(r.y) : cosine_series(r.y);
	bool negative = r.quadrant == 1 || r.quadrant == 2;
	if (odd && r.negative) {
		negative = !negative;
	}
	return to_double(value, negative);
}

} // namespace maths
