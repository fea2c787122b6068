#pragma once

// Returns just after a vertical retrace has ended: waits for one to begin (or finds one in
// progress), then for it to end. Called once a frame, it paces the caller to the display.
void wait_retrace();
