// A start that only says where things are: with VELLUMI_DRY_RUN set in the environment the
// program reads its settings, prepares the thumbnail cache directory, prints the start
// directory, the INI file, the cache and what it would open, and ends without a window.
#pragma once
#include <string_view>

bool IsDryRun();
int RunDryRun(std::string_view argument);
