// The start of the command-line tools that fill the thumbnail cache: the start directory
// (where VELLUMI.INI and TEMP live) and the settings with their cache directory made ready.
// Each says what failed on standard error.
#pragma once
#include <optional>
#include <string>

#include "app/settings.h"

// Enters startDir when one was given.
bool EnterStartDirectory(const std::optional<std::string>& startDir);
// Reads the settings of the start directory and prepares their cache directory.
bool ReadSettingsWithCache(Settings& settings);
