// Pacing: every frame of the marquee and of the closing is followed by one
// wait_frame, the program's only timing.
#pragma once

// Returns once the clock has moved FRAME_PERIOD past its first reading.
void wait_frame();
