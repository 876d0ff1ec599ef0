// The export of a selection: the marked pictures of a mosaic, and always its current one,
// through the export loop, asking after each failure whether to go on.
#pragma once
#include <functional>
#include <string_view>

class MosaicWnd;
struct ExportOptions;

// Exports into targetDirectory with the extension (".gif") and the options of the export
// dialogs (whose writers record in them what they record); progress gets the percentage
// after each picture. 1 when the loop ran to its end, 0 when the user stopped it. When any
// picture could not be read, one message at the end names how many and the first few.
int ExportMarked(MosaicWnd& mosaic, std::string_view targetDirectory, std::string_view extension,
                 ExportOptions& options, const std::function<void(int percent)>& progress);
