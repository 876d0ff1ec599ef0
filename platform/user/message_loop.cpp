#include "platform/user/message_loop.h"
#include "platform/user/user_state.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "platform/user/accelerator.h"
#include "platform/user/timer.h"
#include "platform/user/window.h"
#include "platform/user/window_messages.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/user_qt.h"

namespace {

std::deque<MSG> postedMessages;
bool deliveryScheduled = false;
std::optional<int> pendingQuit;
std::vector<QEventLoop*> runningLoops; // the RunMessageLoop loops, innermost last
std::map<std::string, UINT> registeredMessages;
std::map<UINT, PostedPayloadRelease> payloadReleases;

const QEvent::Type kDeliverPosted = static_cast<QEvent::Type>(QEvent::registerEventType());

void DeliverPostedMessages();

// Posted messages are delivered from a Qt event, so every running loop, modal ones
// included, delivers them between input, timers and painting.
class PostedMessageCourier : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kDeliverPosted)
            return QObject::event(e);
        deliveryScheduled = false;
        DeliverPostedMessages();
        return true;
    }
};

PostedMessageCourier& Courier()
{
    static PostedMessageCourier courier;
    return courier;
}

void ScheduleDelivery()
{
    if (deliveryScheduled || QCoreApplication::instance() == nullptr)
        return;
    deliveryScheduled = true;
    QCoreApplication::postEvent(&Courier(), new QEvent(kDeliverPosted));
}

void DeliverQuit(int exitCode)
{
    if (runningLoops.empty())
        pendingQuit = exitCode;
    else
        runningLoops.back()->exit(exitCode);
}

// Delivers the messages that were waiting when it started; messages posted meanwhile
// wait for the next round, so a window that keeps posting cannot starve the rest.
void DeliverPostedMessages()
{
    std::size_t count = postedMessages.size();
    while (count-- > 0 && !postedMessages.empty()) {
        const MSG msg = postedMessages.front();
        postedMessages.pop_front();
        if (msg.message == WM_QUIT) {
            DeliverQuit(static_cast<int>(msg.wParam));
            break;
        }
        // A modal loop inside this message must go on delivering the rest.
        if (!postedMessages.empty())
            ScheduleDelivery();
        if (msg.hwnd != nullptr && !IsWindow(msg.hwnd))
            ReleasePostedPayload(msg.message, msg.wParam, msg.lParam);
        else if (msg.hwnd != nullptr)
            SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    }
    if (!postedMessages.empty())
        ScheduleDelivery();
}

std::string LowerCase(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || w->proc == nullptr)
        return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd != nullptr && !IsWindow(hwnd))
        return FALSE;
    const QPoint cursor = QCursor::pos();
    postedMessages.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), POINT{cursor.x(), cursor.y()}});
    ScheduleDelivery();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    postedMessages.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, GetTickCount(), POINT{}});
    ScheduleDelivery();
}

UINT RegisterWindowMessage(std::string_view name)
{
    if (name.empty())
        return 0;
    const std::string key = LowerCase(name);
    if (const auto found = registeredMessages.find(key); found != registeredMessages.end())
        return found->second;
    const UINT number = 0xC000 + static_cast<UINT>(registeredMessages.size());
    if (number > 0xFFFF)
        return 0;
    registeredMessages.emplace(key, number);
    return number;
}

int RunMessageLoop(HWND accelWindow, HACCEL accelerators, MessageFilter filter)
{
    if (pendingQuit) {
        const int code = *pendingQuit;
        pendingQuit.reset();
        return code;
    }
    // The program ends with its quit message, not when Qt sees the last window close.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    std::optional<AcceleratorTranslator> translator;
    if (accelerators != nullptr)
        translator.emplace(accelWindow, accelerators);
    // Installed after the translator, so Qt asks it first.
    std::optional<KeyMessageFilter> keyFilter;
    if (filter)
        keyFilter.emplace(std::move(filter), KeyMessageFilter::Loop::Program);
    QEventLoop loop;
    runningLoops.push_back(&loop);
    const int code = loop.exec();
    runningLoops.pop_back();
    return code;
}

std::optional<int> PendingQuitCode() { return pendingQuit; }

void PumpMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool PumpMessagesUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() >= timeout.count())
            return condition();
        // A short loop of its own, so that timers, posted messages and deferred
        // deletions are all served as in the program's loop.
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void RemovePostedMessages(HWND hwnd)
{
    std::erase_if(postedMessages, [hwnd](const MSG& msg) {
        if (msg.hwnd != hwnd)
            return false;
        ReleasePostedPayload(msg.message, msg.wParam, msg.lParam);
        return true;
    });
}

void SetPostedPayloadRelease(UINT message, PostedPayloadRelease release) { payloadReleases[message] = release; }

void ReleasePostedPayload(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (const auto found = payloadReleases.find(message); found != payloadReleases.end() && found->second != nullptr)
        found->second(wParam, lParam);
}

void ResetMessageQueue()
{
    for (const MSG& msg : std::exchange(postedMessages, {}))
        ReleasePostedPayload(msg.message, msg.wParam, msg.lParam);
    pendingQuit.reset();
}
