// The Qt glue of the shell layer: the blocks of dropped files from Qt's drag data, and the
// help window. Only the platform layer (and the tests through tests/support) include it.
#pragma once
#include "platform/kernel/global_block.h"
#include "platform/kernel/win_types.h"

class QMimeData;
class QTextBrowser;

// The block for a drop of file URLs: local files only; empty when the data names none.
GlobalBlock DropFilesBlockFromMimeData(const QMimeData& data, POINT screenPoint);

// The open help window, or nullptr; for tests and for closing at exit.
QTextBrowser* HelpWindow();
