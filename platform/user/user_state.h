// The process-wide state of the window layer as a whole: how many windows live, and a way
// back to the state of a program that has just started (for test runs, between tests).
#pragma once

// Windows, dialogs and controls that are alive (not yet destroyed).
int LiveWindowCount();

// Destroys every window, forgets the registered window classes and the queued messages,
// a pending quit, the focus and the capture, and leaves batch mode.
void ResetUserState();

// The parts of the reset that the message loop holds (message loop layer).
void ResetMessageQueue();
