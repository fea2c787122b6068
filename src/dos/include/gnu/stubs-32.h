/* Empty. The C library's headers include this for a 32-bit x86 target to list functions it
 * lacks; the DOS build uses none of its functions, only declarations and macros. */
