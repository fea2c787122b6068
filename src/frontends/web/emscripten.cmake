# Toolchain for the web page: emscripten's own toolchain file, found through em-config on
# PATH (or EMSCRIPTEN_ROOT), so the preset names no folder of any one installation.

if(DEFINED ENV{EMSCRIPTEN_ROOT})
	set(PALETTE_SHOW_EMSCRIPTEN_ROOT "$ENV{EMSCRIPTEN_ROOT}")
else()
	find_program(PALETTE_SHOW_EM_CONFIG em-config REQUIRED)
	execute_process(COMMAND ${PALETTE_SHOW_EM_CONFIG} EMSCRIPTEN_ROOT
		OUTPUT_VARIABLE PALETTE_SHOW_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
include("${PALETTE_SHOW_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
