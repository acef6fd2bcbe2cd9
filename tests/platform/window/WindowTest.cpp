/*
 * Creates windows through Win32-style calls and compares them with the SDL windows behind them:
 * messages and their order, rectangles, styles, visibility, focus, titles and the OpenGL context.
 * Messages reaching the window procedure are recorded; Take() hands over and clears what has
 * gathered, and ExpectMessages() compares it with a list. A test that cares about a later call
 * therefore takes the creation messages first.
 */
#include "WindowFixture.h"

#include <string>

TEST_F(WindowTest, CreationSendsItsMessagesInOrderAndLeavesTheWindowHidden)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 40, 30, 320, 200);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(__GetSDLWindow(window), nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(__GetSDLWindow(window)) & SDL_WINDOW_OPENGL);
    EXPECT_FALSE(IsWindowVisible(window));
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    const LPARAM size = MAKELPARAM(client.right, client.bottom);
    // Without WS_VISIBLE the list ends at WM_MOVE: no show or activation message may follow.
    ExpectMessages(Take(), {{WM_NCCREATE}, {WM_CREATE}, {WM_SIZE, SIZE_RESTORED, size}, {WM_MOVE}}, window);
}

TEST_F(WindowTest, WindowRectangleIsTheClientAreaWidenedByTheFrameOfItsStyle)
{
    for (DWORD style : {WS_OVERLAPPEDWINDOW, WS_POPUP})
    {
        HWND window = Create(style, 100, 50, 400, 300);
        RECT outer, client;
        ASSERT_TRUE(GetWindowRect(window, &outer));
        ASSERT_TRUE(GetClientRect(window, &client));
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.top, 0);
        RECT widened = client;
        POINT origin{0, 0};
        // GetClientRect counts from (0, 0), while the window rectangle is in screen coordinates,
        // so the client area is moved to its screen origin before the two are compared.
        ClientToScreen(window, &origin);
        widened.left += origin.x;
        widened.right += origin.x;
        widened.top += origin.y;
        widened.bottom += origin.y;
        AdjustWindowRect(&widened, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE);
        EXPECT_EQ(outer.left, widened.left);
        EXPECT_EQ(outer.top, widened.top);
        EXPECT_EQ(outer.right, widened.right);
        EXPECT_EQ(outer.bottom, widened.bottom);
        // Two rectangles could agree with each other and both be wrong, so the outer one is also
        // held to the position and size passed at creation.
        EXPECT_EQ(outer.left, 100);
        EXPECT_EQ(outer.top, 50);
        EXPECT_EQ(outer.right - outer.left, 400);
        EXPECT_EQ(outer.bottom - outer.top, 300);
    }
}

TEST_F(WindowTest, SetWindowPosSendsSizeBeforeItReturnsAndOnlyForAChange)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 320, 200);
    Take();
    // The size asked for is the outer one, yet the client area is expected to be the same 640 by
    // 480, so this check holds only where the frame takes no room.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER));
    // Taken without pumping, so WM_SIZE must have been sent from inside SetWindowPos.
    const std::vector<TRecordedMessage> inside = Take();
    ExpectMessages(inside, {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)}}, window);
    // The procedure already sees the new client area.
    EXPECT_EQ(inside[0].client.right, 640);
    EXPECT_EQ(inside[0].client.bottom, 480);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);

    // The window system's own report of that change brings nothing new.
    Pump();
    EXPECT_TRUE(Take({WM_SIZE, WM_ENTERSIZEMOVE}).empty());

    // Same size again: nothing; a move alone: WM_MOVE only.
    SetWindowPos(window, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(Take().empty());
    // SWP_NOSIZE makes the zero width and height ignored, so they do not shrink the window.
    SetWindowPos(window, nullptr, 25, 35, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ExpectMessages(Take(), {{WM_MOVE, 0, MAKELPARAM(25, 35)}}, window);
}

TEST_F(WindowTest, StyleWithoutFrameKeepsTheClientAreaAndDropsTheFrame)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
    RECT before;
    GetClientRect(window, &before);
    // The call returns the style it replaces, so the result still has every frame bit while the
    // next read gives 0.
    EXPECT_EQ(static_cast<DWORD>(SetWindowLongA(window, GWL_STYLE, 0)) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), 0);
    RECT client, outer;
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    EXPECT_EQ(client.right, before.right);
    EXPECT_EQ(client.bottom, before.bottom);
    EXPECT_EQ(outer.right - outer.left, client.right);
    EXPECT_EQ(outer.bottom - outer.top, client.bottom);
}

TEST_F(WindowTest, ProcedureRefusingCreationLeavesNoWindow)
{
    // Static, so that the lambda below can reach it without a capture; a capturing lambda would
    // not convert to the plain function pointer that lpfnWndProc takes.
    static HWND refused;
    refused = nullptr;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // Called only to record the message: its result is dropped, and the code below decides the
        // answer.
        CALLBACK_Procedure(window, message, wParam, lParam);
        if (message == WM_CREATE)
        {
            refused = window;
            // Answering WM_CREATE with -1 makes CreateWindowExW tear the window down and return
            // null.
            return -1;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    };
    windowClass.lpszClassName = u"QuellaryRefusing";
    ASSERT_NE(RegisterClassExW(&windowClass), 0);
    // A name that is already registered is refused with 0.
    EXPECT_EQ(RegisterClassExW(&windowClass), 0);
    // The name differs from the registered one only in case and must still find the class. A
    // failed lookup would return null as well, but it would leave no messages for the next check.
    EXPECT_EQ(CreateWindowExW(0, u"quellaryREFUSING", u"x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    // The caller got null, so the handle saved during WM_CREATE is what identifies the window
    // here. Both destruction messages must arrive even though creation failed.
    ExpectMessages(Take(), {{WM_NCCREATE}, {WM_CREATE}, {WM_DESTROY}, {WM_NCDESTROY}}, refused);
    EXPECT_FALSE(IsWindow(refused));
    EXPECT_TRUE(UnregisterClassW(u"QuellaryRefusing", nullptr));
}

TEST_F(WindowTest, VisibleStyleShowsAndActivatesOnCreation)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_VISIBLE, WS_VISIBLE);
    // Showing comes after the creation messages, and the application is activated before the
    // window.
    ExpectMessages(Take(),
                   {{WM_NCCREATE}, {WM_CREATE}, {WM_SIZE}, {WM_MOVE}, {WM_SHOWWINDOW, TRUE}, {WM_ACTIVATEAPP, TRUE},
                    {WM_ACTIVATE, WA_ACTIVE}},
                   window);
    EXPECT_EQ(GetFocus(), window);
}

TEST_F(WindowTest, TitleIsKeptInUtf16AndShownInUtf8)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    ASSERT_TRUE(SetWindowTextW(window, u"Timber \u00e9\u4e2d"));
    EXPECT_STREQ(SDL_GetWindowTitle(__GetSDLWindow(window)), "Timber \xc3\xa9\xe4\xb8\xad");
    char16_t title[8];
    // The title has 9 UTF-16 units and the buffer 8, one of them for the closing zero, so 7 are
    // copied and the text is cut after the space.
    EXPECT_EQ(GetWindowTextW(window, title, 8), 7);
    EXPECT_EQ(std::u16string(title), u"Timber ");
}

TEST_F(WindowTest, WindowsTakeAnOpenGL33CoreContext)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 64, 64);
    // SDL reads these attributes when it creates a context, so they must be set before that call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GLContext context = SDL_GL_CreateContext(__GetSDLWindow(window));
    ASSERT_NE(context, nullptr) << SDL_GetError();
    using GetString = const unsigned char* (*)(unsigned int);
    // Creating the context also made it current, which glGetString needs in order to answer.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    ASSERT_NE(getString, nullptr);
    const char* version = reinterpret_cast<const char*>(getString(0x1F02)); // GL_VERSION
    ASSERT_NE(version, nullptr);
    // Compared as text, character by character: a driver that offers a newer context, such as one
    // starting with "4.6", passes on its first digit.
    EXPECT_GE(std::string(version), std::string("3.3"));
    SDL_GL_DeleteContext(context);
}
