// The functions the compiler calls for float and double arithmetic when there is no
// coprocessor, under the names and conventions of its run-time library, and the C library's
// sin and cos. Floats and doubles travel in integer registers and on the stack, so passing
// their bits on is no floating-point operation.

#include <bit>
#include <cstdint>

#include "dos/sine.h"
#include "dos/soft_float.h"

namespace {

using soft_float::Double;
using soft_float::Order;
using soft_float::Single;

Single single(float x)
{
	return {std::bit_cast<std::uint32_t>(x)};
}

Double wide(double x)
{
	return {std::bit_cast<std::uint64_t>(x)};
}

float value(Single x)
{
	return std::bit_cast<float>(x.bits);
}

double value(Double x)
{
	return std::bit_cast<double>(x.bits);
}

// The run-time library's comparison results: one convention treats unordered operands as
// greater (for ==, !=, < and <=), the other as less (for > and >=).
int unordered_greater(Order order)
{
	return order == Order::Less ? -1 : order == Order::Equal ? 0 : 1;
}

int unordered_less(Order order)
{
	return order == Order::Greater ? 1 : order == Order::Equal ? 0 : -1;
}

} // namespace

extern "C" {

float __addsf3(float a, float b)
{
	return value(soft_float::add(single(a), single(b)));
}

float __subsf3(float a, float b)
{
	return value(soft_float::subtract(single(a), single(b)));
}

float __mulsf3(float a, float b)
{
	return value(soft_float::multiply(single(a), single(b)));
}

float __divsf3(float a, float b)
{
	return value(soft_float::divide(single(a), single(b)));
}

double __adddf3(double a, double b)
{
	return value(soft_float::add(wide(a), wide(b)));
}

double __subdf3(double a, double b)
{
	return value(soft_float::subtract(wide(a), wide(b)));
}

double __muldf3(double a, double b)
{
	return value(soft_float::multiply(wide(a), wide(b)));
}

double __divdf3(double a, double b)
{
	return value(soft_float::divide(wide(a), wide(b)));
}

double __extendsfdf2(float a)
{
	return value(soft_float::widen(single(a)));
}

float __truncdfsf2(double a)
{
	return value(soft_float::narrow(wide(a)));
}

int __fixsfsi(float a)
{
	return soft_float::truncate(single(a));
}

int __fixdfsi(double a)
{
	return soft_float::truncate(wide(a));
}

float __floatsisf(int a)
{
	return value(soft_float::to_single(a));
}

double __floatsidf(int a)
{
	return value(soft_float::to_double(a));
}

int __eqsf2(float a, float b)
{
	return unordered_greater(soft_float::compare(single(a), single(b)));
}

int __nesf2(float a, float b)
{
	return unordered_greater(soft_float::compare(single(a), single(b)));
}

int __ltsf2(float a, float b)
{
	return unordered_greater(soft_float::compare(single(a), single(b)));
}

int __lesf2(float a, float b)
{
	return unordered_greater(soft_float::compare(single(a), single(b)));
}

int __gtsf2(float a, float b)
{
	return unordered_less(soft_float::compare(single(a), single(b)));
}

int __gesf2(float a, float b)
{
	return unordered_less(soft_float::compare(single(a), single(b)));
}

int __unordsf2(float a, float b)
{
	return soft_float::compare(single(a), single(b)) == Order::Unordered ? 1 : 0;
}

int __eqdf2(double a, double b)
{
	return unordered_greater(soft_float::compare(wide(a), wide(b)));
}

int __nedf2(double a, double b)
{
	return unordered_greater(soft_float::compare(wide(a), wide(b)));
}

int __ltdf2(double a, double b)
{
	return unordered_greater(soft_float::compare(wide(a), wide(b)));
}

int __ledf2(double a, double b)
{
	return unordered_greater(soft_float::compare(wide(a), wide(b)));
}

int __gtdf2(double a, double b)
{
	return unordered_less(soft_float::compare(wide(a), wide(b)));
}

int __gedf2(double a, double b)
{
	return unordered_less(soft_float::compare(wide(a), wide(b)));
}

int __unorddf2(double a, double b)
{
	return soft_float::compare(wide(a), wide(b)) == Order::Unordered ? 1 : 0;
}

double sin(double x)
{
	return value(maths::sine(wide(x)));
}

double cos(double x)
{
	return value(maths::cosine(wide(x)));
}

} // extern "C"
