/* A DOS .COM program: one flat image loaded at offset 0100h of its segment, after the
 * program segment prefix. Code, data, .bss and the stack share that 64 KiB segment; the
 * stack grows down from its top. The output format (binary) is given on the command line. */

ENTRY(_start)

/* The least room the stack is given between the end of .bss and the end of the segment. */
STACK_BYTES = 0x1000;

SECTIONS
{
	. = 0x100;

	.text : {
		KEEP(*(.text.start))
		*(.text .text.*)
	}

	.rodata : {
		*(.rodata .rodata.*)
	}

	.init_array : {
		__init_array_start = .;
		KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
		KEEP(*(.init_array))
		__init_array_end = .;
	}

	.data : {
		*(.data .data.*)
	}
	__image_end = .;

	.bss (NOLOAD) : {
		__bss_start = .;
		*(.bss .bss.* COMMON)
		__bss_end = .;
	}

	/DISCARD/ : {
		*(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*)
	}
}

/* DOS loads a .COM file of up to FF00h bytes; the rest of the segment is .bss and stack. */
ASSERT(__image_end - 0x100 <= 0xFF00, "the program is larger than a .COM file may be (65,280 bytes)")
ASSERT(__bss_end + STACK_BYTES <= 0x10000, "code, data, .bss and stack do not fit in 64 KiB")
