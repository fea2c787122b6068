# clang and lld for DOS .COM programs: 32-bit code for real mode (-m16) on a 386 or later, no
# coprocessor (every float and double operation a call of the runtime's helpers), no
# operating system beneath but DOS.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

find_program(PALETTE_SHOW_DOS_CXX NAMES clang++ clang++-14 REQUIRED)
find_program(PALETTE_SHOW_DOS_LLD NAMES ld.lld ld.lld-14 REQUIRED)
set(CMAKE_CXX_COMPILER ${PALETTE_SHOW_DOS_CXX})
set(CMAKE_LINKER ${PALETTE_SHOW_DOS_LLD})

# Nothing can be linked before the runtime exists; the compiler checks build a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# soft-float has no driver flag on x86: -msoft-float alone still lets the back end use the
# x87, and -mno-x87 rejects the long double declarations of the standard headers.
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -Xclang -target-feature -Xclang +soft-float -ffreestanding \
-fno-exceptions -fno-rtti -fno-pic -fno-pie -fno-stack-protector -fno-asynchronous-unwind-tables \
-fno-threadsafe-statics -ffunction-sections -fdata-sections")

set(CMAKE_CXX_LINK_EXECUTABLE
	"<CMAKE_LINKER> -m elf_i386 --oformat=binary --gc-sections <LINK_FLAGS> <OBJECTS> \
-o <TARGET> <LINK_LIBRARIES>")
