#include "platform/user/dialogs/qt/message_box_qt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "platform/gdi/qt/gdi_font.h"
#include "platform/user/qt/window_object.h"

namespace {

struct ButtonChoice {
    QMessageBox::StandardButton button;
    int result;
};

std::vector<ButtonChoice> ButtonsOf(UINT flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(UINT flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

QString MessageBoxText(std::string_view text)
{
    // The program's texts and file names are UTF-8; bytes that are not show as the ANSI code page.
    QString shown = DecodeText(text);
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.remove(QLatin1Char('\r'));
    return shown;
}

int ShowQtMessageBox(const MessageBoxRequest& request)
{
    if (QApplication::instance() == nullptr)
        return DefaultMessageBoxButton(request.flags);
    QWidget* ownerWindow = WindowWidget(request.owner) != nullptr ? WindowWidget(request.owner)->window() : nullptr;
    // A box raised while a modal dialog runs (the export's summary over the path dialog)
    // belongs to that dialog, the window the user is in: the window manager stacks and
    // focuses the box with it instead of with the window beneath.
    if (QWidget* modal = QApplication::activeModalWidget();
        ownerWindow != nullptr && modal != nullptr && modal != ownerWindow)
        ownerWindow = modal;
    QMessageBox box(IconOf(request.flags), DecodeText(request.caption), MessageBoxText(request.text),
                    QMessageBox::NoButton, ownerWindow);
    box.setTextFormat(Qt::PlainText);
    const bool wholeProgram = ownerWindow == nullptr || (request.flags & (MB_TASKMODAL | MB_SYSTEMMODAL)) != 0;
    box.setWindowModality(wholeProgram ? Qt::ApplicationModal : Qt::WindowModal);

    const std::vector<ButtonChoice> choices = ButtonsOf(request.flags);
    for (const ButtonChoice& choice : choices)
        box.addButton(choice.button);
    const int defaultResult = DefaultMessageBoxButton(request.flags);
    int escapeResult = choices.size() == 1 ? choices.front().result : IDCANCEL;
    if ((request.flags & MB_TYPEMASK) == MB_YESNO)
        escapeResult = IDNO;
    for (const ButtonChoice& choice : choices) {
        if (choice.result == defaultResult)
            box.setDefaultButton(choice.button);
        if (choice.result == escapeResult)
            box.setEscapeButton(choice.button);
    }
    // Once shown, the box asks for the keys itself: it may come up long after the click that
    // led to it (a long export), when the window manager no longer gives a new window the
    // focus on its own.
    QTimer::singleShot(0, &box, [&box] {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            return;
        box.raise();
        box.activateWindow();
    });
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (const ButtonChoice& choice : choices)
        if (clicked != nullptr && clicked == box.button(choice.button))
            return choice.result;
    return escapeResult;
}

void InstallQtMessageBoxes()
{
    static bool installed = false;
    if (!installed) {
        SetMessageBoxShower(ShowQtMessageBox);
        installed = true;
    }
}
