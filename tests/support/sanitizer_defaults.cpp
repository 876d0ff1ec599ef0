// Sanitizer options built into every test executable and every fuzz replay, so that they hold
// however the executable is started: by ctest, by hand or under a debugger. Options given in
// the environment (ASAN_OPTIONS and the like) are read after these and win.
//
// Linked into each executable as an object, not from a static library: nothing refers to
// these functions, so a linker would leave them out of an archive, and the runtime would
// keep its own defaults.

#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer: Qt is not built with it, so the thread pool of its raster painter and
// its wait conditions look racy from outside; the program's own threads never call into Qt.
// A race is a failure at once.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\n";
}
extern "C" const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }
#endif

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer: an error or a leak ends the run at once, except leaks inside the
// system libraries that Qt loads and libdav1d's that libheif leaves for a damaged AV1 stream
// (the same list as tests/support/lsan.supp).
extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=1"; }
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libdbus-1\nleak:libdav1d\n";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
#endif
