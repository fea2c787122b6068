#pragma once
// Whether SDL's OpenGL renderer would draw on a GPU here. OpenGL on a software rasteriser
// (llvmpipe, as under Xvfb) costs far more than the window's own scaler, and merely loading
// it maps some 50 MB of driver and compiler into the process; so the question is asked in a
// short-lived child process, and the window loads OpenGL only when the answer is yes.
//
// Where the process can open no GPU device at all (no DRM node in /dev/dri, no NVIDIA
// control device), OpenGL can only be a software rasteriser, and nothing is asked: the
// answer is no at once. Otherwise the child starts when the probe is made and is waited for
// only when the answer is needed, so the window's own start runs meanwhile.

#include <sys/types.h>

namespace window {

class GpuProbe {
public:
	// Starts the question (if there is anything to ask). Make it before SDL_Init: the child
	// starts SDL on its own, and must not share the parent's display connection.
	GpuProbe();
	~GpuProbe();
	GpuProbe(const GpuProbe&) = delete;
	GpuProbe& operator=(const GpuProbe&) = delete;

	// Whether OpenGL has a GPU behind it, waiting for the child's answer. No answer within a
	// few seconds, or any failure, counts as no GPU.
	bool has_gpu();

	// Whether a GPU device could be opened, so that the child was asked.
	bool asked() const { return asked_; }

private:
	pid_t child_ = -1;
	bool asked_ = false;
	bool answered_ = false;
	bool gpu_ = false;
};

// Whether this process can open a device that hardware OpenGL would draw through.
bool gpu_device_present();

} // namespace window
