// Start-up and exit of a .COM program.
//
// DOS loads the file at offset 0100h of a segment that holds the program segment prefix
// (PSP) at 0000h, points CS, DS, ES and SS at it and jumps to 0100h. The code is 32-bit code
// run in real mode (operand and address size prefixes), so every offset it forms must stay
// below 10000h: code, data, .bss and the stack all share the one 64 KiB segment.

#include "dos/dos.h"

extern "C" {
// From the linker script.
extern char __bss_start[];
extern char __bss_end[];
extern void (*const __init_array_start[])();
extern void (*const __init_array_end[])();

[[noreturn]] void dos_start();
}

int main();

// The entry point, first in the file, in 8086 code up to the checks. An 8086 or 80186 keeps
// bits 12-15 of FLAGS set, an 80286 in real mode keeps them clear; only a 386 or later runs
// the rest. The word at PSP:0002 is the segment just past the memory DOS gave the program;
// with less than 64 KiB the stack would overwrite something else. Either way the program
// stops with a message and exit code 1. Then: one segment for code, data and stack (the
// stack from the top of it down, the upper half of ESP zero as 32-bit addressing needs), FS
// on the frame buffer at A000h, the direction flag clear as compiled code expects.
asm(R"(
	.code16
	.section .text.start, "ax", @progbits
	.globl _start
_start:
	movw %cs, %ax
	movw %ax, %ds
	movw %ax, %es
	movw $no_386, %dx
	pushfw
	popw %cx
	movw %cx, %ax
	andw $0x0FFF, %ax
	pushw %ax
	popfw
	pushfw
	popw %ax
	andw $0xF000, %ax
	cmpw $0xF000, %ax
	je 2f
	movw %cx, %ax
	orw $0x7000, %ax
	pushw %ax
	popfw
	pushfw
	popw %ax
	pushw %cx
	popfw
	testw $0x7000, %ax
	jz 2f
	movw $no_memory, %dx
	movw 2, %ax
	movw %cs, %bx
	subw %bx, %ax
	cmpw $0x1000, %ax
	jb 2f

	movw %cs, %ax
	cli
	movw %ax, %ss
	xorl %esp, %esp
	sti
	cld
	movw $0xA000, %ax
	movw %ax, %fs
	calll dos_start

2:
	movb $0x09, %ah
	int $0x21
	movw $0x4C01, %ax
	int $0x21

	.section .rodata.start, "a", @progbits
no_386:
	.ascii "palette-show needs a 386 or later.\r\n$"
no_memory:
	.ascii "Not enough memory: palette-show needs 64 KiB.\r\n$"
)");

extern "C" void dos_start()
{
	for (char* p = __bss_start; p != __bss_end; ++p) {
		*p = 0;
	}
	for (auto constructor = __init_array_start; constructor != __init_array_end; ++constructor) {
		(*constructor)();
	}
	dos::exit(main());
}
