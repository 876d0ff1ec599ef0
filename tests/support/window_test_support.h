// Windows for the tests of the window layer: two classes whose procedure records every
// message and lets a test answer messages of its own choosing.
#pragma once
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "platform/gdi/gdi_objects.h"
#include "platform/user/message_loop.h"
#include "platform/user/window.h"

struct LoggedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

using TestHandler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

inline std::vector<LoggedMessage> messageLog;
inline TestHandler testHandler;

inline LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    messageLog.push_back({hwnd, message, wParam, lParam});
    if (testHandler)
        if (std::optional<LRESULT> answer = testHandler(hwnd, message, wParam, lParam))
            return *answer;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// "TestWindow": blue background, no double clicks, 8 extra bytes.
// "TestDblClk": CS_DBLCLKS, no background brush.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The platform is reset after every test, so the classes are registered for each.
        background_ = CreateSolidBrush(RGB(0, 0, 255));
        WNDCLASS plain;
        plain.lpfnWndProc = TestWindowProc;
        plain.cbWndExtra = 8;
        plain.hbrBackground = background_;
        plain.lpszClassName = "TestWindow";
        ASSERT_NE(RegisterClass(plain), 0);
        WNDCLASS doubleClicks;
        doubleClicks.style = CS_DBLCLKS;
        doubleClicks.lpfnWndProc = TestWindowProc;
        doubleClicks.lpszClassName = "TestDblClk";
        ASSERT_NE(RegisterClass(doubleClicks), 0);
        messageLog.clear();
        testHandler = nullptr;
    }

    void TearDown() override
    {
        testHandler = nullptr;
        for (HWND hwnd : created_)
            DestroyWindow(hwnd);
        PumpMessages();
        messageLog.clear();
        UnregisterClass("TestWindow", nullptr);
        UnregisterClass("TestDblClk", nullptr);
        DeleteObject(background_);
    }

    HWND Create(const char* className, DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr,
                MenuOrId menuOrId = nullptr, void* param = nullptr)
    {
        HWND hwnd = CreateWindow(className, "test", style, x, y, cx, cy, parent, menuOrId, nullptr, param);
        if (hwnd != nullptr)
            created_.push_back(hwnd);
        return hwnd;
    }

    HWND CreateTopLevel(int cx = 100, int cy = 80, const char* className = "TestWindow")
    {
        return Create(className, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, cx, cy);
    }

    // The messages of one kind that a window got, in order.
    static std::vector<LoggedMessage> Received(HWND hwnd, UINT message)
    {
        std::vector<LoggedMessage> found;
        for (const LoggedMessage& m : messageLog)
            if (m.hwnd == hwnd && m.message == message)
                found.push_back(m);
        return found;
    }

    // The order of the listed messages that a window got.
    static std::vector<UINT> Sequence(HWND hwnd, std::initializer_list<UINT> kinds)
    {
        std::vector<UINT> order;
        for (const LoggedMessage& m : messageLog)
            if (m.hwnd == hwnd && std::find(kinds.begin(), kinds.end(), m.message) != kinds.end())
                order.push_back(m.message);
        return order;
    }

private:
    std::vector<HWND> created_;
    HBRUSH background_ = nullptr;
};
