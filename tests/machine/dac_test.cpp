/*
 * Drives a Dac through its ports, with no machine around it, and checks entries, index, access
 * state and pixel mask. A test picks a start index, streams bytes through the data port, then
 * looks at entries through entry() or by reading the port back. Each test builds a fresh Dac,
 * whose entries start at {0, 0, 0}, so that value stands for an entry not yet written.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "machine/vga/dac.h"

namespace machine {
namespace {

constexpr std::uint16_t PixelMask = 0x3C6;
constexpr std::uint16_t ReadIndex = 0x3C7;
constexpr std::uint16_t WriteIndex = 0x3C8;
constexpr std::uint16_t Data = 0x3C9;

// Drops the completed transfer; the test that needs it calls Dac::write itself.
void out(Dac& dac, std::uint16_t port, std::uint8_t value)
{
	std::optional<DacTransfer> completed;
	dac.write(port, value, completed);
}

std::uint8_t in(Dac& dac, std::uint16_t port)
{
	std::optional<DacTransfer> completed;
	return dac.read(port, completed);
}

struct WriteCase {
	const char* name;
	std::uint8_t start;
	std::vector<std::uint8_t> bytes;
	int probe;
	Rgb want;
};

// In the wrap case, six bytes from index FFh fill entry 255 and then entry 0.
const WriteCase write_cases[] = {
	{"fills red, green, blue in turn", 0x10, {1, 2, 3}, 0x10, {1, 2, 3}},
	{"keeps the low six bits", 0x10, {0xFF, 0x40, 0x7F}, 0x10, {63, 0, 63}},
	{"advances after blue", 0x10, {1, 2, 3, 4, 5, 6}, 0x11, {4, 5, 6}},
	{"wraps 255 to 0", 0xFF, {1, 2, 3, 7, 8, 9}, 0x00, {7, 8, 9}},
	{"commits nothing before blue", 0x20, {9, 9}, 0x20, {0, 0, 0}},
};

TEST(Dac, DataWritesFillEntriesInRgbOrder)
{
	for (const auto& c : write_cases) {
		SCOPED_TRACE(c.name);
		Dac dac;
		out(dac, WriteIndex, c.start);
		for (auto b : c.bytes) {
			out(dac, Data, b);
		}
		EXPECT_EQ(dac.entry(c.probe), c.want);
	}
}

TEST(Dac, WritingTheIndexRestartsTheTriple)
{
	Dac dac;
	out(dac, WriteIndex, 5);
	out(dac, Data, 40);
	// This byte is a partial triple: it must neither reach entry 5 nor count as the red of entry
	// 6.
	out(dac, WriteIndex, 6);
	out(dac, Data, 1);
	out(dac, Data, 2);
	out(dac, Data, 3);
	EXPECT_EQ(dac.entry(5), (Rgb{0, 0, 0}));
	EXPECT_EQ(dac.entry(6), (Rgb{1, 2, 3}));
}

TEST(Dac, ReportsEachCompletedRegisterOnce)
{
	Dac dac;
	out(dac, WriteIndex, 7);
	std::vector<DacTransfer> seen;
	// The third byte completes entry 7; 11 and 21 leave the next entry without its blue, so no
	// second transfer is reported.
	for (std::uint8_t b : std::vector<std::uint8_t>{10, 20, 30, 11, 21}) {
		std::optional<DacTransfer> completed;
		dac.write(Data, b, completed);
		if (completed) {
			seen.push_back(*completed);
		}
	}
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].index, 7);
	EXPECT_EQ(seen[0].rgb, (Rgb{10, 20, 30}));
}

TEST(Dac, ReadsBackThroughTheReadIndex)
{
	Dac dac;
	dac.set_entry(254, {1, 2, 3});
	dac.set_entry(255, {4, 5, 6});
	dac.set_entry(0, {7, 8, 9});
	out(dac, ReadIndex, 254);
	std::vector<int> values;
	for (int i = 0; i < 9; ++i) {
		values.push_back(in(dac, Data));
	}
	EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(Dac, IndexAndStateRegistersReadBack)
{
	Dac dac;
	out(dac, WriteIndex, 0x42);
	EXPECT_EQ(in(dac, WriteIndex), 0x42);
	EXPECT_EQ(in(dac, ReadIndex), 0x00) << "writing";
	out(dac, ReadIndex, 3);
	EXPECT_EQ(in(dac, ReadIndex), 0x03) << "reading";
	// The same value 3 goes to the other index port: reading 0 now shows that 3C7h returns the
	// access state, not the index.
	out(dac, WriteIndex, 3);
	EXPECT_EQ(in(dac, ReadIndex), 0x00);
}

TEST(Dac, PixelMaskIsReadWriteAndResetByAModeSet)
{
	Dac dac;
	EXPECT_EQ(in(dac, PixelMask), 0xFF);
	out(dac, PixelMask, 0x0F);
	EXPECT_EQ(in(dac, PixelMask), 0x0F);
	EXPECT_EQ(dac.pixel_mask(), 0x0F);
	dac.reset_access();
	EXPECT_EQ(dac.pixel_mask(), 0xFF);
}

TEST(Dac, OtherPortsReadFFAndIgnoreWrites)
{
	Dac dac;
	out(dac, 0x3C5, 0x12);
	EXPECT_EQ(in(dac, 0x3C5), 0xFF);
	for (int i = 0; i < 256; ++i) {
		EXPECT_EQ(dac.entry(i), (Rgb{0, 0, 0}));
	}
}

} // namespace
} // namespace machine
