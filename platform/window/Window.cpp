#include "platform/window/Window.h"

#include "core/system/TSystemLog.h"
#include "core/system/WideText.h"
#include "platform/shared/LoadedLibraries.h"
#include "platform/window/Gdi.h"
#include "platform/window/WindowState.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

namespace {

bool SameClassName(const std::u16string& a, const char16_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
    {
        char16_t x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char16_t>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char16_t>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == 0;
}

TWindowClass* FindClass(const char16_t* name)
{
    for (TWindowClass& windowClass : __WindowState().classes)
        if (SameClassName(windowClass.name, name))
            return &windowClass;
    return nullptr;
}

bool HasFrame(DWORD style)
{
    return (style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME)) != 0;
}

// The desktop's frame, as last measured on a framed window.
RECT g_Frame{};

} // namespace

TWindowState& __WindowState()
{
    static TWindowState state;
    return state;
}

TWindowRecord* __FindWindow(HWND window)
{
    if (!window)
        return nullptr;
    for (TWindowRecord* record : __WindowState().windows)
        if (__HandleOf(record) == window)
            return record;
    return nullptr;
}

TWindowRecord* __FindWindowBySDLId(Uint32 id)
{
    for (TWindowRecord* record : __WindowState().windows)
        if (record->sdlId == id)
            return record;
    return nullptr;
}

std::string __ToUtf8(const char16_t* text)
{
    if (!text)
        return std::string();
    size_t length = 0;
    while (text[length])
        ++length;
    std::string result(length * 3 + 1, '\0');
    const int written = __Utf16ToUtf8(result.data(), static_cast<int>(result.size()), text);
    result.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return result;
}

RECT __FrameOfStyle(DWORD style)
{
    return HasFrame(style) ? g_Frame : RECT{};
}

RECT __FrameOf(TWindowRecord* record)
{
    return record->fullScreen ? RECT{} : __FrameOfStyle(record->style);
}

void __MeasureFrame(TWindowRecord* record)
{
    if (!HasFrame(record->style) || !record->visible || record->fullScreen)
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(record->sdl, &top, &left, &bottom, &right) == 0)
        g_Frame = RECT{left, top, right, bottom};
}

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW) || !windowClass->lpfnWndProc ||
        !windowClass->lpszClassName || !windowClass->lpszClassName[0])
        return 0;
    if (FindClass(windowClass->lpszClassName))
        return 0;
    TWindowState& state = __WindowState();
    state.classes.push_back(TWindowClass{windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->style,
                                         windowClass->hInstance});
    // Atoms of registered classes lie in 0xC000..0xFFFF.
    return static_cast<ATOM>(0xC000 + state.classes.size() - 1);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    if (!className)
        return FALSE;
    TWindowState& state = __WindowState();
    for (TWindowRecord* record : state.windows)
        if (SameClassName(record->className, className))
            return FALSE;
    for (auto it = state.classes.begin(); it != state.classes.end(); ++it)
        if (SameClassName(it->name, className))
        {
            state.classes.erase(it);
            return TRUE;
        }
    return FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    const TWindowClass* windowClass = className ? FindClass(className) : nullptr;
    if (!windowClass)
    {
        LOG_ERROR("CreateWindowExW(): error: ", "window class '%s' is not registered", __ToUtf8(className).c_str());
        return nullptr;
    }
    if (!__WindowSystemStart())
        return nullptr;
    // Top-level overlapped windows always have a caption.
    if (!(style & (WS_POPUP | WS_CHILD)))
        style |= WS_CAPTION | WS_CLIPSIBLINGS;
    const RECT frame = __FrameOfStyle(style);
    int clientWidth = 640, clientHeight = 480;
    if (width != CW_USEDEFAULT)
    {
        clientWidth = std::max(1, width - frame.left - frame.right);
        clientHeight = std::max(1, height - frame.top - frame.bottom);
    }
    int clientX = SDL_WINDOWPOS_UNDEFINED, clientY = SDL_WINDOWPOS_UNDEFINED;
    if (x != CW_USEDEFAULT)
    {
        clientX = x + frame.left;
        clientY = y + frame.top;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (!HasFrame(style))
        flags |= SDL_WINDOW_BORDERLESS;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    const std::string title = __ToUtf8(windowName);
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), clientX, clientY, clientWidth, clientHeight, flags);
    if (!sdl)
    {
        LOG_ERROR("CreateWindowExW(): error: ", "unable to create a window: %s", SDL_GetError());
        __WindowSystemStop();
        return nullptr;
    }
    TWindowRecord* record = new TWindowRecord;
    record->sdl = sdl;
    record->sdlId = SDL_GetWindowID(sdl);
    record->procedure = windowClass->procedure;
    record->className = windowClass->name;
    record->title = windowName ? windowName : u"";
    record->style = style & ~WS_VISIBLE;
    record->exStyle = exStyle;
    record->parent = parent;
    record->instance = instance;
    for (int i = 0; i < 256; ++i)
        record->gamma[0][i] = record->gamma[1][i] = record->gamma[2][i] = static_cast<WORD>(i * 257);
    if (exStyle & WS_EX_TOPMOST)
    {
        record->topmost = true;
        SDL_SetWindowAlwaysOnTop(sdl, SDL_TRUE);
    }
    __WindowState().windows.push_back(record);
    HWND window = __HandleOf(record);
    GetWindowRect(window, &record->normalRect);

    CREATESTRUCTW create{parameter, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    if (!SendMessageW(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
        SendMessageW(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1)
    {
        DestroyWindow(window);
        LOG_ERROR("CreateWindowExW(): error: ", "the window procedure refused the window '%s'", title.c_str());
        return nullptr;
    }
    if (!IsWindow(window))
        return nullptr;
    __ReportSize(record, true);
    if (!IsWindow(window))
        return nullptr;
    __ReportMove(record, true);
    if (!IsWindow(window))
        return nullptr;
    if (style & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    return window;
}

BOOL IsWindow(HWND window)
{
    return __FindWindow(window) != nullptr;
}

BOOL DestroyWindow(HWND window)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record || record->destroying)
        return FALSE;
    record->destroying = true;
    TWindowState& state = __WindowState();
    if (state.active == window)
        __Activate(nullptr);
    if (state.focus == window)
        state.focus = nullptr;
    SDL_HideWindow(record->sdl);
    SendMessageW(window, WM_DESTROY, 0, 0);
    // Windows owned by this one go with it.
    for (size_t i = 0; i < state.windows.size();)
    {
        TWindowRecord* child = state.windows[i];
        if (child->parent == window && !child->destroying)
        {
            DestroyWindow(__HandleOf(child));
            i = 0;
            continue;
        }
        ++i;
    }
    SendMessageW(window, WM_NCDESTROY, 0, 0);
    state.windows.erase(std::find(state.windows.begin(), state.windows.end(), record));
    for (auto it = state.posted.begin(); it != state.posted.end();)
        it = it->window == window ? state.posted.erase(it) : it + 1;
    __CloseWindowContext(window);
    __PinLoadedLibraries();
    SDL_DestroyWindow(record->sdl);
    delete record;
    __WindowSystemStop();
    return TRUE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT:
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0)
        {
        case SC_CLOSE:
            SendMessageW(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(window, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record)
        return 0;
    switch (index)
    {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(record->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(record->instance);
    case GWL_STYLE:
        return static_cast<LONG>(record->style | (record->visible ? WS_VISIBLE : 0) |
                                 (record->minimized ? WS_MINIMIZE : 0) | (record->maximized ? WS_MAXIMIZE : 0));
    case GWL_EXSTYLE:
        return static_cast<LONG>(record->exStyle | (record->topmost ? WS_EX_TOPMOST : 0));
    case GWLP_USERDATA:
        return record->userData;
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record)
        return 0;
    const LONG_PTR previous = GetWindowLongPtrW(window, index);
    switch (index)
    {
    case GWLP_WNDPROC:
        if (value)
            record->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        record->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWL_STYLE:
    {
        const DWORD style = static_cast<DWORD>(value);
        // The client area stays where it is; the frame around it changes.
        record->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        SDL_SetWindowBordered(record->sdl, HasFrame(style) ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowResizable(record->sdl, (style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
        if ((style & WS_VISIBLE) && !record->visible)
            ShowWindow(window, SW_SHOWNA);
        else if (!(style & WS_VISIBLE) && record->visible)
            ShowWindow(window, SW_HIDE);
        break;
    }
    case GWL_EXSTYLE:
        record->exStyle = static_cast<DWORD>(value) & ~WS_EX_TOPMOST;
        break;
    case GWLP_USERDATA:
        record->userData = value;
        break;
    default:
        return 0;
    }
    return previous;
}

LONG GetWindowLongW(HWND window, int index)
{
    return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

LONG GetWindowLongA(HWND window, int index)
{
    return GetWindowLongW(window, index);
}

LONG SetWindowLongW(HWND window, int index, LONG value)
{
    const LONG_PTR wide = (index == GWL_STYLE || index == GWL_EXSTYLE) ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                                        : static_cast<LONG_PTR>(value);
    return static_cast<LONG>(SetWindowLongPtrW(window, index, wide));
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    return SetWindowLongW(window, index, value);
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record)
        return FALSE;
    record->title = text ? text : u"";
    SDL_SetWindowTitle(record->sdl, __ToUtf8(record->title.c_str()).c_str());
    return TRUE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int capacity)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record || !buffer || capacity <= 0)
        return 0;
    const int length = std::min(static_cast<int>(record->title.size()), capacity - 1);
    std::copy_n(record->title.data(), length, buffer);
    buffer[length] = 0;
    return length;
}
