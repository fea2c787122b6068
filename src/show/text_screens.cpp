#include "show/text_screens.h"

#include "platform/pc.h"

namespace {

void write_text(const char* text)
{
	std::uint16_t length = 0;
	while (text[length] != '\0') {
		++length;
	}
	pc::dos_write(text, length);
}

// The last text of each screen has no line break: the key wait follows it on the same line.
const char* const opening_texts[] = {
	"Hi there and welcome to this decidedly belated VGA programming tutorial\n",
	"This tutorial concerns it's self with the VGA palette.\n\n",
	"This program illustrates several palette manipulations.\n",
	"Have fun......",
};

const char* const closing_texts[] = {
	"Now that certainly looks much nicer than anything we've done so far :)\n\n",
	"Keep an eye out for tutorial IV which will focus on drawing filled polygons\n\n",
	"Happy coding...... \n\n",
	"By the palette-show authors - reach them through the project's README ",
};

} // namespace

void show_intro()
{
	for (const char* text : opening_texts) {
		write_text(text);
	}
	pc::dos_read_key();
}

std::uint8_t show_outro()
{
	for (const char* text : closing_texts) {
		write_text(text);
	}
	return pc::dos_read_key();
}
