/*
 * Exercises the life of a Direct3D 9 device: creation, presenting, reset, loss, adapter queries,
 * the Ex interfaces and failure without OpenGL or video. Most tests use the fixture's device,
 * window and direct3D object and start from the parameters Windowed() returns. Refusals are
 * checked twice, by result code and by the exact list in D3D9Log::Recent(), so a test clears that
 * list before the call it examines. The last two tests run without the fixture, pick an SDL driver
 * through the environment and must put back the hook and the driver name, since both are
 * process-wide.
 */
#include "D3D9Fixture.h"

namespace {

TEST_F(D3D9Test, ClearFillsEveryBackBufferPixelAndPresentShowsItInTheWindow)
{
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0x00, 0xFF, 0x00), 1.0f, 0),
              D3D_OK);
    for (uint32_t pixel : ReadBack())
        ASSERT_EQ(Rgb(pixel), 0x00FF00u);

    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(D3D9Control::ReadWindow(device, shown, width, height));
    EXPECT_EQ(width, clientWidth);
    EXPECT_EQ(height, clientHeight);
    for (uint32_t pixel : shown)
        ASSERT_EQ(Rgb(pixel), 0x00FF00u);

    // A smaller back buffer is stretched over the client area, top row on top.
    D3DPRESENT_PARAMETERS parameters = Windowed();
    // The new sizes take effect at the Reset, which replaces the back buffer; the clears after it
    // work in the smaller coordinates.
    parameters.BackBufferWidth = Width / 2;
    parameters.BackBufferHeight = Height / 2;
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0xFF), 1.0f, 0);
    // Half of the halved back buffer in each direction, so after stretching red must fill the top
    // left quarter of the window.
    const D3DRECT topLeft = {0, 0, Width / 4, Height / 4};
    device->Clear(1, &topLeft, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0xFF, 0, 0), 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(D3D9Control::ReadWindow(device, shown, width, height));
    EXPECT_EQ(Rgb(shown[0]), 0xFF0000u);
    // The two samples around the centre stay two pixels off the seam, where a filtered stretch may
    // mix red and blue.
    EXPECT_EQ(Rgb(shown[(clientHeight / 2 - 2) * width + clientWidth / 2 - 2]), 0xFF0000u);
    EXPECT_EQ(Rgb(shown[(clientHeight / 2 + 2) * width + clientWidth / 2 + 2]), 0x0000FFu);
    EXPECT_EQ(Rgb(shown[(clientHeight - 1) * width + clientWidth - 1]), 0x0000FFu);
}

} // namespace

namespace {

TEST_F(D3D9Test, PresentationParametersAreCheckedAsDirect3DChecksThem)
{
    // Each row breaks one rule in parameters that are otherwise valid. The rule text doubles as
    // the expected log message after the "CreateDevice(): " prefix, so rewording a message in the
    // device means rewording it here too.
    struct
    {
        const char* rule;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(D3DPRESENT_PARAMETERS&);
        HRESULT result;
    } cases[] = {
        {"a window needs refresh rate 0", [](D3DPRESENT_PARAMETERS& p) { p.FullScreen_RefreshRateInHz = 60; },
         D3DERR_INVALIDCALL},
        {"the swap effect is not one of DISCARD, FLIP and COPY",
         [](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = static_cast<D3DSWAPEFFECT>(0); }, D3DERR_INVALIDCALL},
        {"too many back buffers", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 4; }, D3DERR_INVALIDCALL},
        {"the COPY swap effect takes one back buffer",
         [](D3DPRESENT_PARAMETERS& p) {
             p.SwapEffect = D3DSWAPEFFECT_COPY;
             p.BackBufferCount = 2;
         },
         D3DERR_INVALIDCALL},
        {"multisampling needs the DISCARD swap effect",
         [](D3DPRESENT_PARAMETERS& p) {
             // Breaks two rules, as multisampling is not available either. The expected message
             // shows that the swap effect is checked before availability; the next row keeps the
             // swap effect from Windowed() and gets as far as D3DERR_NOTAVAILABLE.
             p.SwapEffect = D3DSWAPEFFECT_FLIP;
             p.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
         },
         D3DERR_INVALIDCALL},
        {"multisampled back buffers are not available",
         [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES; }, D3DERR_NOTAVAILABLE},
        {"the presentation interval is not DEFAULT, ONE or IMMEDIATE",
         [](D3DPRESENT_PARAMETERS& p) { p.PresentationInterval = D3DPRESENT_INTERVAL_TWO; }, D3DERR_INVALIDCALL},
        {"the back-buffer format is not a display format",
         [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_DXT1; }, D3DERR_INVALIDCALL},
        {"the automatic depth-stencil format is not a depth format",
         [](D3DPRESENT_PARAMETERS& p) { p.AutoDepthStencilFormat = D3DFMT_X8R8G8B8; }, D3DERR_INVALIDCALL},
        {"full screen needs a back-buffer format",
         [](D3DPRESENT_PARAMETERS& p) {
             // An unknown format means "use the desktop's" for a window, but full screen has to
             // name one.
             p.Windowed = FALSE;
             p.BackBufferFormat = D3DFMT_UNKNOWN;
         },
         D3DERR_INVALIDCALL},
        {"full screen needs a display mode of the adapter",
         [](D3DPRESENT_PARAMETERS& p) {
             // The format stays valid here, so the size alone fails to match a mode.
             p.Windowed = FALSE;
             p.BackBufferWidth = 999;
             p.BackBufferHeight = 777;
         },
         D3DERR_INVALIDCALL},
    };
    for (const auto& c : cases)
    {
        // Built anew for each row so that one row's change cannot leak into the next.
        D3DPRESENT_PARAMETERS parameters = Windowed();
        c.change(parameters);
        // The whole list is compared below, so a message left from the row before would fail this
        // one. It also proves that a refusal logs one line and no more.
        D3D9Log::ClearRecent();
        IDirect3DDevice9* second = nullptr;
        EXPECT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, 0x52, &parameters, &second), c.result) << c.rule;
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(D3D9Log::Recent(), std::vector<std::string>{std::string("CreateDevice(): ") + c.rule});
    }
    D3DPRESENT_PARAMETERS parameters = Windowed();
    IDirect3DDevice9* second = nullptr;
    D3D9Log::ClearRecent();
    // The two flags exclude each other. The parameters are valid, so the refusal can come only
    // from the flags.
    EXPECT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &parameters, &second),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3D9Log::Recent(),
              std::vector<std::string>{"CreateDevice(): exactly one vertex-processing flag is needed"});
}

TEST_F(D3D9Test, AZeroSizeTakesTheClientAreaAndResetMakesANewBackBuffer)
{
    D3DPRESENT_PARAMETERS parameters = Windowed();
    // Zero and unknown values ask the device to choose. Reset writes its choices back into the
    // same structure, which the checks below read: the client size, X8R8G8B8 and one back buffer.
    parameters.BackBufferWidth = parameters.BackBufferHeight = 0;
    parameters.BackBufferFormat = D3DFMT_UNKNOWN;
    parameters.BackBufferCount = 0;
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(parameters.BackBufferWidth, static_cast<UINT>(clientWidth));
    EXPECT_EQ(parameters.BackBufferHeight, static_cast<UINT>(clientHeight));
    EXPECT_EQ(parameters.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(parameters.BackBufferCount, 1u);

    parameters = Windowed();
    parameters.BackBufferWidth = 20;
    parameters.BackBufferHeight = 10;
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    // This hands the test a reference to the back buffer, and holding it is what makes the later
    // Reset fail.
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 20u);
    EXPECT_EQ(desc.Height, 10u);
    D3DVIEWPORT9 viewport{};
    // The viewport was not set by the test; Reset itself must make it cover the new 20 by 10 back
    // buffer.
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 20u);
    EXPECT_EQ(viewport.Height, 10u);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0xFF, 0, 0xFF), 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack(backBuffer);
    ASSERT_EQ(pixels.size(), 200u);
    for (uint32_t pixel : pixels)
        ASSERT_EQ(Rgb(pixel), 0xFF00FFu);

    // The plain interface refuses to reset while a default-pool resource lives.
    D3D9Log::ClearRecent();
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3D9Log::Recent(),
              std::vector<std::string>{"Reset(): default-pool resources still referenced: 1"});
    // A refused Reset leaves the device waiting for a successful one, even though it was working
    // before the call.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Drops the one reference named in the message, after which the same Reset goes through.
    backBuffer->Release();
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(D3D9Test, ALostDeviceRefusesToPresentUntilItIsReset)
{
    // Puts the device into the lost state directly, without touching the window. Present then
    // reports the loss, while TestCooperativeLevel already says that a Reset would be accepted.
    D3D9Control::LoseDevice(device);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Drawing calls succeed and do nothing while lost.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    D3DPRESENT_PARAMETERS parameters = Windowed();
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(D3D9Test, AFullScreenDeviceIsLostWhileItsWindowIsMinimised)
{
    D3DDISPLAYMODE mode{};
    // Full screen accepts only sizes the adapter lists, so the first listed mode is used rather
    // than a fixed size.
    ASSERT_EQ(direct3D->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 0, &mode), D3D_OK);
    D3DPRESENT_PARAMETERS parameters = Windowed();
    parameters.Windowed = FALSE;
    parameters.BackBufferWidth = mode.Width;
    parameters.BackBufferHeight = mode.Height;
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    ShowWindow(window, SW_MINIMIZE);
    // D3DERR_DEVICELOST means that a Reset cannot work yet. Once the window is restored the answer
    // changes to D3DERR_DEVICENOTRESET, the signal to call Reset; restoring the window does not by
    // itself revive the device.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    ShowWindow(window, SW_RESTORE);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // Goes back to a window so that the fixture does not tear down a full-screen device.
    parameters = Windowed();
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
}

TEST_F(D3D9Test, ProgramsThatDoNotCompileFailWithGLsMessage)
{
    IDirect3DPixelShader9* shader = nullptr;
    // The undeclared name sits on the fourth line of the program text, which is the 4 expected in
    // "0:4(" below. Lines put in front of the program before it reaches GL must therefore not
    // shift the numbering.
    const std::vector<DWORD> blob =
        D3D9ShaderBlob::Build(D3D9ShaderBlob::Pixel, "out vec4 COLOR0;\nvoid main()\n{\n    COLOR0 = missing;\n}\n");
    EXPECT_EQ(device->CreatePixelShader(blob.data(), &shader), D3DERR_INVALIDCALL);
    EXPECT_EQ(shader, nullptr);
    const std::vector<std::string> log = D3D9Log::Recent();
    ASSERT_EQ(log.size(), 1u);
    // Only the prefix is compared exactly, because the rest of the message is worded by the GL
    // driver.
    const std::string prefix = "CreatePixelShader(): the program did not compile: ";
    EXPECT_EQ(log[0].substr(0, prefix.size()), prefix);
    EXPECT_NE(log[0].find("0:4("), std::string::npos) << "GL's line numbers are the program's own: " << log[0];
    EXPECT_NE(log[0].find("missing"), std::string::npos) << log[0];

    D3D9Log::ClearRecent();
    IDirect3DVertexShader9* vertex = nullptr;
    // The same pixel blob goes to the vertex entry point. The message speaks of the blob and not
    // of a compile error, so the kind of program is checked before GL sees the text.
    EXPECT_EQ(device->CreateVertexShader(blob.data(), &vertex), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3D9Log::Recent(), std::vector<std::string>{"CreateVertexShader(): not a vertex program blob"});
}

TEST_F(D3D9Test, TheTestControlsFailCreationsHideTheExEntryAndSetTheTextureMemory)
{
    D3DPRESENT_PARAMETERS parameters = Windowed();
    IDirect3DDevice9* second = nullptr;
    // Applies to one creation, so the identical call right after it succeeds.
    D3D9Control::FailNextCreations(1);
    EXPECT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, 0x52, &parameters, &second), D3DERR_NOTAVAILABLE);
    ASSERT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, 0x52, &parameters, &second), D3D_OK);
    // A count of 0 shows that nothing else still holds the second device.
    EXPECT_EQ(second->Release(), 0u);

    EXPECT_EQ(Direct3DCreate9ExEntry(), &Direct3DCreate9Ex);
    // The switch outlives this test, so it is turned off again below.
    D3D9Control::HideExEntry(true);
    EXPECT_EQ(Direct3DCreate9ExEntry(), nullptr);
    D3D9Control::HideExEntry(false);

    // 300 megabytes, given in bytes. The total still fits the 32-bit result of
    // GetAvailableTextureMem.
    D3D9Control::SetTextureMemory(300ull << 20);
    EXPECT_EQ(device->GetAvailableTextureMem(), 300u << 20);
    // Zero removes the override and brings back the measured value.
    D3D9Control::SetTextureMemory(0);
    // A software renderer reports the free system memory, in whole megabytes.
    const UINT free = device->GetAvailableTextureMem();
    EXPECT_GT(free, 0u);
    EXPECT_EQ(free % (1u << 20), 0u);
}

TEST_F(D3D9Test, TheAdapterAnswersFromTheGLDriver)
{
    EXPECT_GE(direct3D->GetAdapterCount(), 1u);
    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(direct3D->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    EXPECT_STRNE(identifier.Description, "");
    EXPECT_STRNE(identifier.Driver, "");
    D3DCAPS9 caps{};
    ASSERT_EQ(direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(3, 0));
    EXPECT_EQ(caps.NumSimultaneousRTs, 4u);
    // With this capability bit clear, textures need not have power-of-two sizes.
    EXPECT_EQ(caps.TextureCaps & D3DPTEXTURECAPS_POW2, 0u);
    EXPECT_GE(caps.MaxTextureWidth, 4096u);
    EXPECT_EQ(direct3D->GetAdapterMonitor(0), reinterpret_cast<HMONITOR>(1));
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(direct3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    const UINT modes = direct3D->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    ASSERT_GE(modes, 1u);
    ASSERT_EQ(direct3D->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 0, &mode), D3D_OK);
    // Valid mode indices run from 0 to modes - 1, so the count itself is the first one refused.
    EXPECT_EQ(direct3D->EnumAdapterModes(0, D3DFMT_X8R8G8B8, modes, &mode), D3DERR_INVALIDCALL);
}

TEST_F(D3D9Test, TheExDeviceRefusesTheManagedPoolAndResetsUnderLiveResources)
{
    IDirect3D9Ex* direct3DEx = nullptr;
    // The version is accepted with its top bit set as well.
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION | 0x80000000u, &direct3DEx), D3D_OK);
    D3DPRESENT_PARAMETERS parameters = Windowed();
    IDirect3DDevice9Ex* deviceEx = nullptr;
    ASSERT_EQ(direct3DEx->CreateDeviceEx(0, D3DDEVTYPE_HAL, window, 0x52, &parameters, nullptr, &deviceEx), D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(deviceEx->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(deviceEx->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    // The default-pool texture is still referenced here. The plain interface refuses a Reset in
    // that state, but ResetEx must succeed and leave the texture usable for its Release below.
    EXPECT_EQ(deviceEx->ResetEx(&parameters, nullptr), D3D_OK);
    EXPECT_EQ(deviceEx->SetMaximumFrameLatency(1), D3D_OK);
    UINT latency = 0;
    deviceEx->GetMaximumFrameLatency(&latency);
    EXPECT_EQ(latency, 1u);
    // Too large a latency is not an error: the call succeeds and the value is capped, so 32 reads
    // back as 20.
    EXPECT_EQ(deviceEx->SetMaximumFrameLatency(32), D3D_OK);
    deviceEx->GetMaximumFrameLatency(&latency);
    EXPECT_EQ(latency, 20u);
    EXPECT_EQ(deviceEx->CheckDeviceState(window), D3D_OK);
    EXPECT_EQ(deviceEx->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    // The texture goes first, then the device, then the Direct3D object, since a child may hold a
    // reference to its parent. Each count of 0 shows that no reference leaked.
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(deviceEx->Release(), 0u);
    EXPECT_EQ(direct3DEx->Release(), 0u);
}

TEST(D3D9WithoutGL, CapsAreEmptyAndCreationFailsWithSDLsReason)
{
    // SDL reads this variable when video starts, so it has to be set before __WindowSystemStart.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // An empty hook swallows the expected messages; Recent() records them all the same, as the
    // comparison below relies on.
    D3D9Log::SetHook([](int, const char*) {});
    ASSERT_TRUE(__WindowSystemStart());
    // What SDL says when asked for a GL window on this driver.
    SDL_Window* attempt = SDL_CreateWindow("gl", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_EQ(attempt, nullptr);
    // Copied at once, because the next SDL error overwrites the buffer behind SDL_GetError.
    const std::string reason = SDL_GetError();

    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3D, nullptr);
    D3D9Log::ClearRecent();
    D3DCAPS9 caps;
    // Filled with a non-zero pattern, so the zeros checked below can only come from GetDeviceCaps
    // clearing the structure as it fails.
    std::memset(&caps, 0xAB, sizeof(caps));
    EXPECT_EQ(direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(caps.PixelShaderVersion, 0u);
    EXPECT_EQ(caps.MaxTextureWidth, 0u);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x52, &parameters, &device), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(D3D9Log::Recent(), (std::vector<std::string>{"GetDeviceCaps(): no OpenGL 3.3 core context: " + reason,
                                                           "CreateDevice(): no OpenGL 3.3 core context: " + reason}));
    EXPECT_EQ(direct3D->Release(), 0u);
    // The video system has to stop here so that a later start reads the driver name set below.
    __WindowSystemStop();
    D3D9Log::SetHook(nullptr);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

TEST(D3D9WithoutVideo, TheDirect3DObjectNeedsTheVideoSystem)
{
    setenv("SDL_VIDEODRIVER", "nosuchdriver", 1);
    D3D9Log::SetHook([](int, const char*) {});
    D3D9Log::ClearRecent();
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    const std::string reason = SDL_GetError();
    // Starts as a non-null dummy, so the null check proves that the failing call wrote to the
    // pointer.
    IDirect3D9Ex* direct3DEx = reinterpret_cast<IDirect3D9Ex*>(1);
    EXPECT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &direct3DEx), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(direct3DEx, nullptr);
    EXPECT_EQ(D3D9Log::Recent(), (std::vector<std::string>{
                                     "Direct3DCreate9(): the video system did not start: " + reason,
                                     "Direct3DCreate9Ex(): the video system did not start: " + reason}));
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    D3D9Log::SetHook(nullptr);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

} // namespace
