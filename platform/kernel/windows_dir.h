// The Windows directory of the program: the directory of the data that ships with it (the
// sample pictures and the help). $VELLUMI_WINDIR when it is set, otherwise share/vellumi
// beside the directory of the executable (<prefix>/bin → <prefix>/share/vellumi, which
// the build tree mirrors).
#pragma once
#include <string>

// The directory without a trailing '/' (except for "/" itself).
std::string GetWindowsDirectory();
