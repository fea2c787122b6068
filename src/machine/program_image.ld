/* The system's static storage in a section of its own, so that the machine can load the
   program afresh for every run (machine/program_image.h). Added to the default link with
   INSERT: every executable that links the system library gets it. It goes after .data, not
   before it: a link with -z relro -z now makes everything from its start up to .data
   read-only once relocated, and the program's storage would be read-only with it. */
SECTIONS
{
	.palette_show_program : ALIGN(64)
	{
		PROVIDE_HIDDEN(palette_show_program_start = .);
		*libpalette_show_system.a:*(.data .data.* .bss .bss.* COMMON)
		. = ALIGN(64);
		PROVIDE_HIDDEN(palette_show_program_end = .);
	}
}
INSERT AFTER .data;
