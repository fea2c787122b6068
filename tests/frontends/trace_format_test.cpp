#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontends/session/trace_format.h"

namespace frontends {
namespace {

// The documented line start, written the plain way.
std::string start(machine::Ticks t, const char* event)
{
	const std::uint64_t us = machine::to_microseconds(t);
	char text[128];
	std::snprintf(text, sizeof text, "{\"t\":%llu.%06llu,\"tick\":%llu,\"event\":\"%s\"",
		static_cast<unsigned long long>(us / 1'000'000), static_cast<unsigned long long>(us % 1'000'000),
		static_cast<unsigned long long>(t), event);
	return text;
}

// Times around the edges of the seconds and microseconds, and far into a run.
const machine::Ticks times[] = {0, 1, 62, 63, 125'874'455, machine::TicksPerSecond, machine::TicksPerSecond * 9 + 7,
	machine::TicksPerSecond * 10 - 1, machine::TicksPerSecond * 123'456 + 98'765, 18'000'000'000'000};

TEST(TraceFormat, EveryEventIsItsDocumentedLine)
{
	for (const machine::Ticks t : times) {
		SCOPED_TRACE(t);
		TraceFormat format;
		std::string want;
		for (const auto& [index, rgb] : {std::pair{0, machine::Rgb{0, 0, 0}}, std::pair{9, machine::Rgb{63, 10, 7}},
				 std::pair{100, machine::Rgb{1, 99, 255}}, std::pair{255, machine::Rgb{63, 63, 63}}}) {
			const machine::DacTransfer transfer{static_cast<std::uint8_t>(index), rgb};
			format.dac_write(t, transfer);
			format.dac_read(t, transfer);
			for (const char* event : {"dac_write", "dac_read"}) {
				want += start(t, event) + ",\"index\":" + std::to_string(index) + ",\"rgb\":[" + std::to_string(rgb.red)
					+ "," + std::to_string(rgb.green) + "," + std::to_string(rgb.blue) + "]}\n";
			}
		}
		format.mode(t, 0x0013, true);
		format.mode(t, 0x0003, true);
		format.mode(t, 0x1201, false);
		format.mode(t, 0x00FF, false);
		want += start(t, "mode") + ",\"mode\":19}\n" + start(t, "mode") + ",\"mode\":3}\n" + start(t, "mode")
			+ ",\"mode\":1,\"ax\":4609,\"ignored\":true}\n" + start(t, "mode") + ",\"mode\":255,\"ignored\":true}\n";
		format.key_read(t, 0);
		format.key_read(t, 224);
		format.key_test(t, true);
		format.key_test(t, false);
		format.key_dropped(t, 0x1C0D);
		format.key_dropped(t, 0xFFFF);
		want += start(t, "key_read") + ",\"code\":0}\n" + start(t, "key_read") + ",\"code\":224}\n"
			+ start(t, "key_test") + ",\"waiting\":true}\n" + start(t, "key_test") + ",\"waiting\":false}\n"
			+ start(t, "key_dropped") + ",\"scan\":28,\"ascii\":13}\n" + start(t, "key_dropped")
			+ ",\"scan\":255,\"ascii\":255}\n";
		format.pixel_mask(t, 0);
		format.pixel_mask(t, 0xFF);
		want += start(t, "pixel_mask") + ",\"mask\":0}\n" + start(t, "pixel_mask") + ",\"mask\":255}\n";
		format.frame(t, 0);
		format.frame(t, 18'446'744'073'709'551'615u);
		format.exit(t, 0);
		format.exit(t, -1);
		format.exit(t, 130);
		want += start(t, "frame") + ",\"n\":0}\n" + start(t, "frame") + ",\"n\":18446744073709551615}\n"
			+ start(t, "exit") + ",\"status\":0}\n" + start(t, "exit") + ",\"status\":-1}\n" + start(t, "exit")
			+ ",\"status\":130}\n";
		EXPECT_EQ(std::string(format.text()), want);
	}
}

std::string dac_write_line(machine::Ticks t, int index)
{
	return start(t, "dac_write") + ",\"index\":" + std::to_string(index) + ",\"rgb\":[1,2,3]}\n";
}

// A line's start is kept from the lines before it and only its last digits rewritten: runs
// of lines across every digit that changes, over seconds and millions of ticks, and back in
// time.
TEST(TraceFormat, LinesInARowKeepTheirTimesExact)
{
	std::vector<machine::Ticks> run;
	for (const machine::Ticks from : {machine::Ticks{0}, machine::Ticks{999'000}, machine::TicksPerSecond - 5'000,
			 machine::TicksPerSecond * 99 + 990'000, machine::Ticks{9'999'999'000}, machine::Ticks{17'999'999'990'000}}) {
		for (machine::Ticks t = from; t < from + 12'000; t += 1'290) {
			run.push_back(t);
			run.push_back(t + 62);
			run.push_back(t + 63);
		}
	}
	// Backwards, into run kept before and across a second.
	run.insert(run.end(), {machine::TicksPerSecond * 99 + 999'999, machine::TicksPerSecond - 1, 1'000'000, 999'999,
								  machine::TicksPerSecond, 5});
	TraceFormat format;
	std::string want;
	for (std::size_t i = 0; i < run.size(); ++i) {
		const machine::Ticks t = run[i];
		format.dac_write(t, machine::DacTransfer{static_cast<std::uint8_t>(i), machine::Rgb{1, 2, 3}});
		want += dac_write_line(t, static_cast<std::uint8_t>(i));
		if (i % 7 == 0) {
			format.frame(t, i);
			want += start(t, "frame") + ",\"n\":" + std::to_string(i) + "}\n";
		}
	}
	EXPECT_EQ(std::string(format.text()), want);
}

// Given a file, the format writes its lines out as they gather and keeps no more than a
// piece of them: the file holds every line, in order, once flushed.
TEST(TraceFormat, WrittenOutInPiecesAsTheLinesGather)
{
	std::FILE* out = std::tmpfile();
	ASSERT_NE(out, nullptr);
	TraceFormat format;
	constexpr std::size_t WriteAt = 1'000;
	format.write_to(out, WriteAt);
	std::string want;
	for (int i = 0; i < 2'000; ++i) {
		const machine::Ticks t = machine::Ticks{1'290} * static_cast<machine::Ticks>(i) * 1'000;
		format.dac_write(t, machine::DacTransfer{static_cast<std::uint8_t>(i), machine::Rgb{1, 2, 3}});
		want += dac_write_line(t, static_cast<std::uint8_t>(i));
		if (i % 100 == 0) {
			// A console line longer than a piece goes out whole too.
			const std::string text(3'000, 'x');
			format.console(t, text);
			want += start(t, "console") + ",\"text\":\"" + text + "\"}\n";
		}
		EXPECT_LE(format.text().size(), WriteAt + 3'200);
	}
	EXPECT_GT(std::ftell(out), static_cast<long>(want.size() / 2));
	format.flush();
	EXPECT_TRUE(format.text().empty());
	std::string written(static_cast<std::size_t>(std::ftell(out)), '\0');
	std::rewind(out);
	ASSERT_EQ(std::fread(written.data(), 1, written.size(), out), written.size());
	std::fclose(out);
	EXPECT_EQ(written, want);
}

TEST(TraceFormat, ConsoleTextIsEscapedByteByByte)
{
	std::string every_byte;
	std::string escaped;
	for (int b = 0; b < 256; ++b) {
		every_byte += static_cast<char>(b);
		char text[8];
		if (b == '"' || b == '\\') {
			std::snprintf(text, sizeof text, "\\%c", b);
		} else if (b == '\n' || b == '\r' || b == '\t') {
			std::snprintf(text, sizeof text, "\\%c", b == '\n' ? 'n' : b == '\r' ? 'r' : 't');
		} else if (b < 0x20 || b >= 0x7F) {
			std::snprintf(text, sizeof text, "\\u%04x", b);
		} else {
			std::snprintf(text, sizeof text, "%c", b);
		}
		escaped += text;
	}
	TraceFormat format;
	format.console(5, "");
	// Long enough to make the buffer grow in the middle of a line.
	std::string want = start(5, "console") + ",\"text\":\"\"}\n";
	for (int i = 0; i < 400; ++i) {
		format.console(5, every_byte);
		want += start(5, "console") + ",\"text\":\"" + escaped + "\"}\n";
	}
	EXPECT_EQ(std::string(format.text()), want);
	format.clear();
	EXPECT_TRUE(format.text().empty());
}

} // namespace
} // namespace frontends
