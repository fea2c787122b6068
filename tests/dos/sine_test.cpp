// The DOS runtime's sine and cosine: correctly rounded where the values are known exactly, no
// more than an ulp from this machine's C library anywhere, and the circle's pixels the same
// as with the C library's.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "dos/sine.h"
#include "draw/circle.h"

namespace {

double sine(double x)
{
	return std::bit_cast<double>(maths::sine({std::bit_cast<std::uint64_t>(x)}).bits);
}

double cosine(double x)
{
	return std::bit_cast<double>(maths::cosine({std::bit_cast<std::uint64_t>(x)}).bits);
}

std::string hex(double x)
{
	char text[64];
	std::snprintf(text, sizeof text, "%a", x);
	return text;
}

// Ulps between two finite doubles of one sign.
std::uint64_t ulps(double a, double b)
{
	const auto x = std::bit_cast<std::uint64_t>(a);
	const auto y = std::bit_cast<std::uint64_t>(b);
	return x > y ? x - y : y - x;
}

// Values rounded from 400-bit evaluations: arguments where the C library's result is an ulp
// off, large ones that need many bits of 2 / pi, the double nearest pi / 2, and
// 0x1.6ac5b262ca1ffp+849, the double closest to a multiple of pi / 2 (its cosine is 2^-61).
struct Exact {
	double x;
	double sin;
	double cos;
};
const Exact exact_values[] = {
	{-0x1.c6a29fee844d8p-2, -0x1.b7d87be171f5dp-2, 0x1.ce5c7cd786586p-1},
	{-0x1.ca85c09d186a8p-2, -0x1.bb5a51e1f3279p-2, 0x1.cd85e9d33d069p-1},
	{0x1.5a09269a453c0p-3, 0x1.586441fb14fc7p-3, 0x1.f8b57f700998ap-1},
	{0x1.5e90e02e27dc0p-2, 0x1.57c20e4c82c8dp-2, 0x1.e249b2d6000ecp-1},
	{0x1.70b5e22618894p+0, 0x1.fba52158d191ep-1, 0x1.0a8c77f81f871p-3},
	{0x1.7cfb4364bff1ep+1, 0x1.50bde0b9233cfp-3, -0x1.f908103da847ep-1},
	{0x1.474391dbf8f90p+17, -0x1.7f626b9f469e3p-1, 0x1.535a54ad62041p-1},
	{0x1.37e644335a540p+18, -0x1.f16f143c39690p-1, -0x1.e5083c07e3ecdp-3},
	{0x1.a6def12f5bc30p+16, 0x1.dd0a70987434fp-1, -0x1.73e4991d21537p-2},
	{0x1.0f0cf064dd592p+73, -0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},
	{0x1.7e43c8800759cp+996, -0x1.a2c16b010e385p-1, -0x1.2699022adc4c1p-1},
	{0x1.fffffffffffffp+1023, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1},
	{0x1.921fb54442d18p+0, 0x1.0000000000000p+0, 0x1.1a62633145c07p-54},
	{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -0x1.0000000000000p+0},
	{0x1.6ac5b262ca1ffp+849, 0x1.0000000000000p+0, -0x1.14ae72e6ba22fp-61},
	{0x1.0000000000000p-1, 0x1.eaee8744b05f0p-2, 0x1.c1528065b7d50p-1},
	{0x1.2d97c7f3321d2p+2, -0x1.0000000000000p+0, -0x1.a79394c9e8a0ap-53},
};

TEST(Sine, CorrectlyRounded)
{
	for (const Exact& e : exact_values) {
		SCOPED_TRACE(hex(e.x));
		EXPECT_EQ(hex(sine(e.x)), hex(e.sin));
		EXPECT_EQ(hex(cosine(e.x)), hex(e.cos));
		EXPECT_EQ(hex(sine(-e.x)), hex(-e.sin));
		EXPECT_EQ(hex(cosine(-e.x)), hex(e.cos));
	}
}

TEST(Sine, SpecialValues)
{
	const double inf = std::numeric_limits<double>::infinity();
	EXPECT_EQ(hex(sine(0.0)), hex(0.0));
	EXPECT_EQ(hex(sine(-0.0)), hex(-0.0));
	EXPECT_EQ(cosine(-0.0), 1.0);
	// Below 2^-27, sin x rounds to x and cos x to 1.
	for (const double tiny : {0x1p-28, -0x1.fffffffffffffp-28, 0x1p-1074, 0x1p-1022}) {
		EXPECT_EQ(hex(sine(tiny)), hex(tiny));
		EXPECT_EQ(cosine(tiny), 1.0);
	}
	EXPECT_EQ(hex(sine(0x1p-27)), hex(std::sin(0x1p-27)));
	EXPECT_EQ(hex(cosine(0x1p-27)), hex(std::cos(0x1p-27)));
	for (const double x : {inf, -inf, std::nan("")}) {
		EXPECT_TRUE(std::isnan(sine(x)));
		EXPECT_TRUE(std::isnan(cosine(x)));
	}
}

TEST(Sine, WithinAnUlpOfTheCLibrary)
{
	std::mt19937_64 rng(77);
	struct Range {
		double low;
		double high;
	};
	const Range ranges[] = {{-4, 4}, {-100, 100}, {-1e6, 1e6}, {1e15, 1e16}};
	for (const Range& range : ranges) {
		std::uniform_real_distribution<double> pick(range.low, range.high);
		for (int n = 0; n < 20000; ++n) {
			const double x = pick(rng);
			ASSERT_LE(ulps(sine(x), std::sin(x)), 1U) << hex(x);
			ASSERT_LE(ulps(cosine(x), std::cos(x)), 1U) << hex(x);
		}
	}
	// Every exponent, the table of 2 / pi all the way down.
	for (int n = 0; n < 20000; ++n) {
		const auto x = std::bit_cast<double>(rng() % 0x7FF0000000000000ULL);
		ASSERT_LE(ulps(sine(x), std::sin(x)), 1U) << hex(x);
		ASSERT_LE(ulps(cosine(x), std::cos(x)), 1U) << hex(x);
	}
}

// The circle rounds radius x sin and radius x cos (as floats) to whole pixels; at every angle
// it visits, for every radius up to 400, the pixel is the one the C library's values give.
TEST(Sine, CirclePixelsAsWithTheCLibrary)
{
	for (int radius = 1; radius <= 400; ++radius) {
		const auto r = static_cast<float>(radius);
		const float step = 1 / r;
		float angle = 0.0F;
		double next = 0.0;
		do {
			const auto a = static_cast<double>(angle);
			const auto pixel = [r](double offset) { return round_nearest(static_cast<float>(r * offset)); };
			ASSERT_EQ(pixel(sine(a)), pixel(std::sin(a))) << "radius " << radius << ", angle " << hex(a);
			ASSERT_EQ(pixel(cosine(a)), pixel(std::cos(a))) << "radius " << radius << ", angle " << hex(a);
			next = a + step;
			angle = static_cast<float>(next);
		} while (next < 1.6);
	}
}

} // namespace
