// The integer floating point of the DOS runtime against this machine's own SSE arithmetic,
// which is what the native build computes with: every result must have the same bits (any
// NaN matches any NaN).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "dos/soft_float.h"

namespace {

using soft_float::Double;
using soft_float::Order;
using soft_float::Single;

std::uint32_t bits(float x)
{
	return std::bit_cast<std::uint32_t>(x);
}

std::uint64_t bits(double x)
{
	return std::bit_cast<std::uint64_t>(x);
}

float f32(std::uint32_t b)
{
	return std::bit_cast<float>(b);
}

double f64(std::uint64_t b)
{
	return std::bit_cast<double>(b);
}

// Comparing bits tells +0 from -0, which == on the values would not; the NaN branch is needed
// because sign and payload may differ.
bool same(std::uint32_t got, float want)
{
	return got == bits(want) || (std::isnan(f32(got)) && std::isnan(want));
}

bool same(std::uint64_t got, double want)
{
	return got == bits(want) || (std::isnan(f64(got)) && std::isnan(want));
}

// Random bit patterns that reach the hard paths often: subnormals, the largest and smallest
// exponents, infinities and NaNs, and operand pairs with equal or neighbouring exponents
// (cancellation in subtraction, ties in rounding).
class Patterns {
public:
	std::uint64_t next64()
	{
		std::uint64_t v = rng_();
		// A second draw picks the shape, so it does not depend on the bits of v. Half of the eight
		// outcomes leave v as drawn.
		switch (rng_() % 8) {
		case 0: // subnormal or zero
			return v & 0x800FFFFFFFFFFFFFULL;
		case 1: // near the ends of the exponent range
			// Keeps sign and fraction and sets the exponent field to 1, the least normal one, or
			// to 0x7FE, the largest finite one.
			return (v & 0x800FFFFFFFFFFFFFULL) | (std::uint64_t{rng_() % 2 == 0 ? 0x001ULL : 0x7FEULL} << 52);
		case 2: // few significant bits: exact results and ties
			// Keeps the sign, the exponent and the top 8 fraction bits. A product of two such
			// normal numbers needs at most 18 significant bits, so it is exact unless it leaves
			// the exponent range.
			return v & 0xFFFFF00000000000ULL;
		case 3: // infinity or NaN
			return v | 0x7FF0000000000000ULL;
		default:
			return v;
		}
	}
	// Returns a pattern whose exponent field is that of other plus 0, 1 or 2, with a fresh sign
	// and fraction, so that an addition has to align by a few bits at most or cancels heavily.
	std::uint64_t near64(std::uint64_t other)
	{
		const std::uint64_t exponent_shift = rng_() % 3;
		const std::uint64_t v = (other & 0x7FF0000000000000ULL) + (exponent_shift << 52);
		// The mask also drops a carry out of the exponent field: 0x7FE plus 2 is 0x800, which
		// would reach the sign bit and wraps to 0 here.
		return (v & 0x7FF0000000000000ULL) | (rng_() & 0x800FFFFFFFFFFFFFULL);
	}
	std::uint32_t next32()
	{
		// The upper half of a double has 11 exponent bits where a single has 8, so the low three
		// land at the top of the single's fraction. The XOR stirs the lowest 21 bits, which some
		// shapes leave with few bits set.
		return static_cast<std::uint32_t>(next64() >> 32) ^ static_cast<std::uint32_t>(rng_() & 0x1FFFFF);
	}
	std::uint32_t near32(std::uint32_t other)
	{
		const auto exponent_shift = static_cast<std::uint32_t>(rng_() % 3);
		const std::uint32_t v = (other & 0x7F800000) + (exponent_shift << 23);
		return (v & 0x7F800000) | (static_cast<std::uint32_t>(rng_()) & 0x807FFFFF);
	}
	std::uint64_t raw() { return rng_(); }

private:
	// The fixed seed gives every Patterns object the same sequence, so a failing case comes up
	// again on the next run.
	std::mt19937_64 rng_{20240607};
};

constexpr int RandomCases = 400000;

// Hexadecimal floating point shows a value exactly, so a failure message can be pasted back as a
// literal. Singles are widened first, which loses nothing.
std::string hex(double x)
{
	char text[64];
	std::snprintf(text, sizeof text, "%a", x);
	return text;
}

TEST(SoftFloat, DoubleArithmeticMatchesTheHardware)
{
	Patterns p;
	int failures = 0;
	// Stops after about ten failures to keep the log readable. The count is tested between passes,
	// so a pass that starts at 9 can still bring it to 13.
	for (int n = 0; n < RandomCases && failures < 10; ++n) {
		const std::uint64_t a = p.next64();
		// Odd passes pair a with a close exponent; two independent patterns are mostly so far
		// apart that the smaller one hardly affects a sum.
		const std::uint64_t b = n % 2 == 0 ? p.next64() : p.near64(a);
		const double x = f64(a);
		const double y = f64(b);
		const auto check = [&](const char* op, std::uint64_t got, double want) {
			if (!same(got, want)) {
				ADD_FAILURE() << hex(x) << " " << op << " " << hex(y) << ": " << hex(f64(got)) << ", not "
							  << hex(want);
				++failures;
			}
		};
		check("+", soft_float::add(Double{a}, Double{b}).bits, x + y);
		check("-", soft_float::subtract(Double{a}, Double{b}).bits, x - y);
		check("*", soft_float::multiply(Double{a}, Double{b}).bits, x * y);
		check("/", soft_float::divide(Double{a}, Double{b}).bits, x / y);
	}
}

TEST(SoftFloat, SingleArithmeticMatchesTheHardware)
{
	Patterns p;
	int failures = 0;
	// Draws and stops as in the double test, but the expected values are computed from float
	// operands, so they are rounded straight to single.
	for (int n = 0; n < RandomCases && failures < 10; ++n) {
		const std::uint32_t a = p.next32();
		const std::uint32_t b = n % 2 == 0 ? p.next32() : p.near32(a);
		const float x = f32(a);
		const float y = f32(b);
		const auto check = [&](const char* op, std::uint32_t got, float want) {
			if (!same(got, want)) {
				ADD_FAILURE() << hex(double{x}) << " " << op << " " << hex(double{y}) << ": "
							  << hex(double{f32(got)}) << ", not " << hex(double{want});
				++failures;
			}
		};
		check("+", soft_float::add(Single{a}, Single{b}).bits, x + y);
		check("-", soft_float::subtract(Single{a}, Single{b}).bits, x - y);
		check("*", soft_float::multiply(Single{a}, Single{b}).bits, x * y);
		check("/", soft_float::divide(Single{a}, Single{b}).bits, x / y);
	}
}

// The cases random patterns rarely hit, each against the hardware.
TEST(SoftFloat, SpecialCasesMatchTheHardware)
{
	const double inf = std::numeric_limits<double>::infinity();
	const double max = std::numeric_limits<double>::max();
	const double tiny = std::numeric_limits<double>::denorm_min();
	const double least_normal = std::numeric_limits<double>::min();
	const double values[] = {0.0, -0.0, 1.0, -1.0, inf, -inf, std::nan(""), max, -max, tiny, -tiny,
		least_normal, least_normal - tiny, 1.0 + 0x1p-52, 0x1p-53, 3 * 0x1p-53, 0x1p-54, 0.5, 3.0, 0.1,
		1e-310, 0x1p1023, 0x1p-1022 * 0.75};
	// Ordered pairs, a value with itself included, since subtraction and division depend on the
	// order. Among them is a tie: 1 + 0x1p-53 lies halfway between 1 and the next double and goes
	// to the even one, 1.
	for (const double x : values) {
		for (const double y : values) {
			SCOPED_TRACE(hex(x) + " and " + hex(y));
			EXPECT_TRUE(same(soft_float::add(Double{bits(x)}, Double{bits(y)}).bits, x + y));
			EXPECT_TRUE(same(soft_float::subtract(Double{bits(x)}, Double{bits(y)}).bits, x - y));
			EXPECT_TRUE(same(soft_float::multiply(Double{bits(x)}, Double{bits(y)}).bits, x * y));
			EXPECT_TRUE(same(soft_float::divide(Double{bits(x)}, Double{bits(y)}).bits, x / y));
			// Narrowing changes what some values test: max becomes infinity, and tiny and 1e-310
			// become zero.
			const auto fx = static_cast<float>(x);
			const auto fy = static_cast<float>(y);
			EXPECT_TRUE(same(soft_float::add(Single{bits(fx)}, Single{bits(fy)}).bits, fx + fy));
			EXPECT_TRUE(same(soft_float::multiply(Single{bits(fx)}, Single{bits(fy)}).bits, fx * fy));
			EXPECT_TRUE(same(soft_float::divide(Single{bits(fx)}, Single{bits(fy)}).bits, fx / fy));
		}
	}
	// Results that are exactly zero are +0, the sum of two -0 is -0.
	EXPECT_EQ(soft_float::subtract(Double{bits(0.3)}, Double{bits(0.3)}).bits, bits(0.0));
	EXPECT_EQ(soft_float::add(Double{bits(-0.0)}, Double{bits(-0.0)}).bits, bits(-0.0));
}

TEST(SoftFloat, ConversionsMatchTheHardware)
{
	Patterns p;
	for (int n = 0; n < RandomCases; ++n) {
		const std::uint64_t a = p.next64();
		const std::uint32_t b = p.next32();
		// The assertions here end the test at the first mismatch, so no failure count is kept.
		ASSERT_TRUE(same(soft_float::narrow(Double{a}).bits, static_cast<float>(f64(a)))) << hex(f64(a));
		ASSERT_TRUE(same(soft_float::widen(Single{b}).bits, static_cast<double>(f32(b))))
			<< hex(double{f32(b)});
		auto i = static_cast<std::int32_t>(p.raw());
		// Shifting by 0 to 31 spreads the magnitudes; unshifted, nearly all the values would be
		// large. The shift keeps the sign, so 31 leaves 0 or -1.
		i >>= p.raw() % 32;
		ASSERT_EQ(soft_float::to_single(i).bits, bits(static_cast<float>(i))) << i;
		// A double's 53 significant bits hold any 32-bit integer exactly, whereas to_single above
		// has to round beyond 24 bits.
		ASSERT_EQ(soft_float::to_double(i).bits, bits(static_cast<double>(i))) << i;
	}
	// Ties when an int has more bits than a float keeps.
	const std::int32_t ties[] = {INT32_MIN, INT32_MAX, -INT32_MAX, (1 << 24) + 1, (1 << 24) + 3,
		(1 << 25) + 2, (1 << 25) + 6, -((1 << 24) + 1), 0, 1, -1};
	// Ties go to the even significand: 16777217 lies between 16777216 and 16777218 and goes down
	// to 16777216, while 16777219 goes up to 16777220.
	for (const std::int32_t i : ties) {
		EXPECT_EQ(soft_float::to_single(i).bits, bits(static_cast<float>(i))) << i;
	}
}

// Truncation as cvttsd2si does it: out of range and NaN give INT32_MIN. C++ leaves those
// undefined, so the expected values are written out rather than computed by a cast.
TEST(SoftFloat, TruncationTowardsZero)
{
	struct Case {
		double value;
		std::int32_t want;
	};
	const Case cases[] = {
		{0.0, 0}, {-0.0, 0}, {0.999999, 0}, {-0.999999, 0}, {1.0, 1}, {-1.5, -1}, {2.5, 2},
		{123456.789, 123456}, {-123456.789, -123456}, {2147483647.0, INT32_MAX},
		{2147483647.9, INT32_MAX}, {-2147483648.0, INT32_MIN}, {-2147483648.9, INT32_MIN},
		{2147483648.0, INT32_MIN}, {-2147483649.0, INT32_MIN}, {1e300, INT32_MIN},
		{std::numeric_limits<double>::infinity(), INT32_MIN}, {std::nan(""), INT32_MIN}, {0x1p-1074, 0},
	};
	// The range applies to the truncated value: 2147483647.9 still gives INT32_MAX, but
	// 2147483648.0 is out of range. At the lower end both -2147483648.9, in range, and
	// -2147483649.0, out of range, give INT32_MIN.
	for (const Case& c : cases) {
		SCOPED_TRACE(hex(c.value));
		EXPECT_EQ(soft_float::truncate(Double{bits(c.value)}), c.want);
	}
	const Case single_cases[] = {
		{-0.75, 0}, {-1.5, -1}, {16777215.0, 16777215}, {2147483520.0, 2147483520},
		{2147483648.0, INT32_MIN}, {-2147483648.0, INT32_MIN}, {-2147483904.0, INT32_MIN},
		{std::numeric_limits<double>::infinity(), INT32_MIN}, {std::nan(""), INT32_MIN},
	};
	// The finite values are exact as floats, so the cast below does not move them. 2147483520 is
	// the largest float under 2^31, and -2147483904 the first one beyond -2^31.
	for (const Case& c : single_cases) {
		SCOPED_TRACE(hex(c.value));
		EXPECT_EQ(soft_float::truncate(Single{bits(static_cast<float>(c.value))}), c.want);
	}
	Patterns p;
	for (int n = 0; n < RandomCases; ++n) {
		const auto mantissa = static_cast<double>(static_cast<std::int64_t>(p.raw()));
		// Scaling a signed 64-bit integer down by 0 to 69 binary places gives values from far out
		// of range to pure fractions.
		const double x = std::ldexp(mantissa, -static_cast<int>(p.raw() % 70));
		// Larger values are skipped because casting such an x to int32_t is undefined and would
		// give nothing to compare with.
		if (std::fabs(x) < 2147483648.0) {
			ASSERT_EQ(soft_float::truncate(Double{bits(x)}), static_cast<std::int32_t>(x)) << hex(x);
			const auto f = static_cast<float>(x);
			ASSERT_EQ(soft_float::truncate(Single{bits(f)}), static_cast<std::int32_t>(f)) << hex(double{f});
		}
	}
}

TEST(SoftFloat, ComparisonsMatchTheHardware)
{
	// With a NaN on either side all three comparisons are false, which leaves Unordered.
	const auto order = [](double x, double y) {
		return x < y ? Order::Less : x == y ? Order::Equal : x > y ? Order::Greater : Order::Unordered;
	};
	Patterns p;
	for (int n = 0; n < RandomCases; ++n) {
		const std::uint64_t a = p.next64();
		// Independent patterns are almost never equal, so every fourth pass derives b from a by
		// flipping the sign, the lowest bit, both or neither.
		const std::uint64_t b = n % 4 == 0 ? a ^ (p.raw() & 0x8000000000000001ULL) : p.next64();
		ASSERT_EQ(soft_float::compare(Double{a}, Double{b}), order(f64(a), f64(b)))
			<< hex(f64(a)) << " " << hex(f64(b));
		// The upper halves serve as singles. A flip of the lowest bit is lost here, so on those
		// passes x and y are equal or differ in sign alone.
		const auto x = static_cast<std::uint32_t>(a >> 32);
		const auto y = static_cast<std::uint32_t>(b >> 32);
		ASSERT_EQ(soft_float::compare(Single{x}, Single{y}), order(double{f32(x)}, double{f32(y)}));
	}
	// The two zeros differ in bits yet compare equal, so comparing the patterns as integers would
	// not do.
	EXPECT_EQ(soft_float::compare(Double{bits(0.0)}, Double{bits(-0.0)}), Order::Equal);
	EXPECT_EQ(soft_float::compare(Double{bits(std::nan(""))}, Double{bits(std::nan(""))}), Order::Unordered);
}

} // namespace
