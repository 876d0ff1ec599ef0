// The platform's process-wide state for tests: every test starts from a clean one (the shared
// test main resets it after each test), and a test can count the windows and GDI objects it
// left alive.
#pragma once

// Destroys every window and dialog, forgets the registered window classes, queued messages
// and a pending quit, and leaves batch mode. Window classes are registered by each test (or
// its fixture's SetUp), never once per process.
void ResetPlatformState();

// Windows, dialogs and controls alive; GDI objects (without the stock objects) and device
// contexts alive.
int LiveWindowCount();
int LiveGdiObjectCount();
int LiveDeviceContextCount();
