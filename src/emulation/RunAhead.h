// Run-ahead: the player sees his input sooner. After each frame the machine runs, it is kept as
// it stands and runs `frames` frames more with the same input; the last of them is what the
// display shows. Then the machine goes back to the frame kept and runs on from there, so that
// what it really runs is what it runs without: the frames run ahead are not heard, not paced,
// polled no input, and no breakpoint, trace, rewind capture or recording sees them. The window's
// worker and PceRunHere run ahead alike.
#pragma once

namespace tessel {

constexpr int RunAheadMax = 4;

// 0 (off) to RunAheadMax frames; other values are taken as the nearest. May be called while
// the machine runs: it is paused for the change.
void PceSetRunAhead(int frames);
int PceRunAhead();

// While held, nothing is run ahead and the frames the machine runs are shown: the debugger holds
// it while it steps. Set on the thread that runs the machine, or while it is parked.
void RunAheadHold(bool held);

// The run loop's side: whether frames are run ahead, the run after a real frame ended (at the
// run loop's first stop after it), and whether the presenter shows the real frames.
bool RunAheadActive();
void RunAheadFrame();
bool RunAheadShowsReal();

} // namespace tessel
