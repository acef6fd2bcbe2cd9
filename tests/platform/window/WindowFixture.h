#pragma once
// Windows of a test class on the headless driver; the procedure records
// every message it receives, and tests compare the record with a table.

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

struct TRecordedMessage
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The client rectangle as the procedure saw it then.
    RECT client;
};

// One expected message: its number, and its wParam and lParam where they
// matter (-1: any).
struct TExpectedMessage
{
    UINT message;
    intptr_t wParam = -1;
    intptr_t lParam = -1;
};

class WindowTest : public ::testing::Test
{
protected:
    static inline std::vector<TRecordedMessage> received;
    // Messages the procedure answers itself instead of the default procedure.
    static inline std::vector<UINT> handled;

    static LRESULT CALLBACK_Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        RECT client{};
        GetClientRect(window, &client);
        received.push_back(TRecordedMessage{window, message, wParam, lParam, client});
        for (UINT kept : handled)
            if (kept == message)
                return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void SetUp() override
    {
        // Tests never open windows on the user's desktop.
        setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
        received.clear();
        handled.clear();
        ASSERT_TRUE(__WindowSystemStart());
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = CALLBACK_Procedure;
        windowClass.lpszClassName = u"QuellaryTestWindow";
        RegisterClassExW(&windowClass);
    }

    void TearDown() override
    {
        for (HWND window : created)
            if (IsWindow(window))
                DestroyWindow(window);
        UnregisterClassW(u"QuellaryTestWindow", nullptr);
        __WindowSystemStop();
        EXPECT_FALSE(__WindowSystemRunning());
    }

    HWND Create(DWORD style, int x, int y, int width, int height)
    {
        HWND window = CreateWindowExW(0, u"QuellaryTestWindow", u"test", style, x, y, width, height, nullptr, nullptr,
                                      nullptr, nullptr);
        created.push_back(window);
        return window;
    }

    // Removes and dispatches every waiting message; returns how many.
    static int Pump(HWND window = nullptr)
    {
        int count = 0;
        MSG message;
        while (PeekMessageA(&message, window, 0, 0, PM_REMOVE))
        {
            if (message.message == WM_QUIT)
                break;
            TranslateMessage(&message);
            DispatchMessageA(&message);
            ++count;
        }
        return count;
    }

    static void PushWindowEvent(HWND window, Uint8 event, int data1 = 0, int data2 = 0)
    {
        SDL_Event pushed{};
        pushed.type = SDL_WINDOWEVENT;
        pushed.window.windowID = SDL_GetWindowID(__GetSDLWindow(window));
        pushed.window.event = event;
        pushed.window.data1 = data1;
        pushed.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&pushed), 1);
    }

    // The messages received since the last call, of the given numbers only
    // (all when the list is empty).
    static std::vector<TRecordedMessage> Take(std::initializer_list<UINT> only = {})
    {
        std::vector<TRecordedMessage> result;
        for (const TRecordedMessage& message : received)
        {
            bool wanted = only.size() == 0;
            for (UINT number : only)
                wanted = wanted || number == message.message;
            if (wanted)
                result.push_back(message);
        }
        received.clear();
        return result;
    }

    static void ExpectMessages(const std::vector<TRecordedMessage>& actual, const std::vector<TExpectedMessage>& expected,
                               HWND window)
    {
        ASSERT_EQ(actual.size(), expected.size()) << Describe(actual);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE("message " + std::to_string(i) + " of " + Describe(actual));
            EXPECT_EQ(actual[i].window, window);
            EXPECT_EQ(actual[i].message, expected[i].message);
            if (expected[i].wParam != -1)
            {
                EXPECT_EQ(static_cast<intptr_t>(actual[i].wParam), expected[i].wParam);
            }
            if (expected[i].lParam != -1)
            {
                EXPECT_EQ(actual[i].lParam, expected[i].lParam);
            }
        }
    }

    static std::string Describe(const std::vector<TRecordedMessage>& messages)
    {
        std::string text;
        char line[96];
        for (const TRecordedMessage& message : messages)
        {
            snprintf(line, sizeof(line), "[0x%04x %lx %lx] ", message.message, static_cast<unsigned long>(message.wParam),
                     static_cast<unsigned long>(message.lParam));
            text += line;
        }
        return text;
    }

    // Pumps for a while, as a program's loop would.
    static void PumpFor(uint32_t milliseconds)
    {
        const uint32_t end = SDL_GetTicks() + milliseconds;
        while (static_cast<int32_t>(end - SDL_GetTicks()) > 0)
        {
            Pump();
            SDL_Delay(5);
        }
        Pump();
    }

    std::string driver = "offscreen";
    std::vector<HWND> created;
};
