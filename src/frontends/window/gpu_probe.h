#pragma once
// Whether SDL's OpenGL renderer would draw on a GPU here. OpenGL on a software rasteriser
// (llvmpipe, as under Xvfb) costs far more than the window's own scaler, and merely loading
// it maps some 50 MB of driver and compiler into the process; so the question is asked in a
// short-lived child process, and the window loads OpenGL only when the answer is yes.

namespace window {

// Asks a child process to open a hidden OpenGL window and name its renderer. No answer
// within a few seconds, or any failure, counts as no GPU. Call before SDL_Init: the child
// starts SDL on its own.
bool opengl_has_gpu();

} // namespace window
