#pragma once
// The window stand-in's own records: the registered classes and the windows,
// shared by the files of this folder only.

#include "platform/window/Window.h"

#include <SDL.h>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct TWindowClass
{
    std::u16string name;
    WNDPROC procedure = nullptr;
    UINT style = 0;
    HINSTANCE instance = nullptr;
};

struct TWindowRecord
{
    SDL_Window* sdl = nullptr;
    Uint32 sdlId = 0;
    WNDPROC procedure = nullptr;
    std::u16string className;
    std::u16string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool topmost = false;
    bool needsPaint = false;
    bool fullScreen = false;
    // The gamma ramp, and whether the desktop applies it.
    WORD gamma[3][256] = {};
    bool gammaOnDesktop = false;
    bool destroying = false;
    // The client size and origin the procedure last heard of; the window
    // system's reports of the same values are our own changes coming back.
    int reportedWidth = -1;
    int reportedHeight = -1;
    int reportedX = INT32_MIN;
    int reportedY = INT32_MIN;
    WPARAM reportedSizeType = SIZE_RESTORED;
    // The window rectangle while restored.
    RECT normalRect{};
    // A run of moves and resizes by the user: its last event's time.
    bool inSizeMove = false;
    uint32_t lastSizeMoveTicks = 0;
};

struct TPostedMessage
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

struct TWindowState
{
    std::vector<TWindowClass> classes;
    std::vector<TWindowRecord*> windows;
    std::deque<TPostedMessage> posted;
    bool quitPosted = false;
    int quitCode = 0;
    HWND active = nullptr;
    HWND focus = nullptr;
    uint32_t sizeMoveSettleTime = 200;
};

TWindowState& __WindowState();
// The record of a live window, or null.
TWindowRecord* __FindWindow(HWND window);
TWindowRecord* __FindWindowBySDLId(Uint32 id);
inline HWND __HandleOf(TWindowRecord* record) { return reinterpret_cast<HWND>(record); }

// The frame the desktop puts around windows of a style (all 0 without one),
// and around a window as it is now (none in full screen).
RECT __FrameOfStyle(DWORD style);
RECT __FrameOf(TWindowRecord* record);
// Reads the desktop's frame from a shown window that has one.
void __MeasureFrame(TWindowRecord* record);
// The client area's origin on the screen and its size, as SDL has them.
void __ClientOnScreen(TWindowRecord* record, int& x, int& y, int& width, int& height);

// Sends WM_SIZE for the window's present state, and WM_MOVE, when they
// differ from what the procedure last heard (always when forced).
void __ReportMove(TWindowRecord* record, bool force);
void __ReportSize(TWindowRecord* record, bool force);
// Both, for a window the first message may have destroyed.
void __ReportPlace(HWND window);
// Makes the window the active one (null: none), with the activation messages.
void __Activate(HWND window);

// Queues a message ahead of every waiting one, as a character that
// TranslateMessage makes comes before the keys typed after it.
void __PostMessageNext(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Turns one event of the window system into messages.
void __TranslateSDLEvent(const SDL_Event& event);
// Ends the runs of moves and resizes that have settled.
void __EndSettledSizeMoves();

// UTF-16 as SDL takes it, in UTF-8.
std::string __ToUtf8(const char16_t* text);
