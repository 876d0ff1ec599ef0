// The message box on the screen: a QMessageBox with the buttons and the icon of the flags,
// modal to its owner's window (to the whole program for MB_TASKMODAL or without owner).
// While it is open the program's timers, posted messages and painting go on.
#pragma once
#include <QString>
#include <string_view>

#include "platform/user/dialogs/message_box.h"

// Makes MessageBox show QMessageBox. Registering the first window class does it, except on
// Qt's offscreen platform, where no one could answer a box.
void InstallQtMessageBoxes();

// The box's text as it shows: "\n" breaks the line, and "\n\r" or "\r\n" is one break.
QString MessageBoxText(std::string_view text);

// Shows one box and waits for the answer.
int ShowQtMessageBox(const MessageBoxRequest& request);
