// The help window: WinHelp shows the program's help, an HTML document, in a browser window
// of our own. A help file named with ".hlp" is read as the ".html" file of the same name;
// a relative name is looked up in the Windows directory.
#pragma once
#include <string>
#include <string_view>

#include "platform/kernel/win_types.h"

inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_INDEX = 0x0003;
inline constexpr UINT HELP_CONTENTS = 0x0003;
inline constexpr UINT HELP_HELPONHELP = 0x0004;

// HELP_INDEX (and the other display commands) opens the help at its contents, HELP_QUIT
// closes the help window. FALSE when the help file cannot be read (a message box says so).
BOOL WinHelp(HWND owner, const char* helpFile, UINT command, DWORD data);

// The HTML file that WinHelp shows for a help file name.
std::string HelpDocumentPath(std::string_view helpFile);

// Where relative help file names are found; the Windows directory when unset.
void SetHelpDirectory(std::string directory);
