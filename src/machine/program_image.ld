/* The system's static storage in a section of its own, so that the machine can load the
   program afresh for every run (machine/program_image.h). Added to the default link with
   INSERT: every executable that links the system library gets it. */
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
INSERT BEFORE .data;
