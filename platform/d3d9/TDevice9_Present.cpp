/*
 * Checks presentation settings, builds the back buffer and shows it in the window. A reset passes
 * the parameters through _CheckPresentation, which also fills in defaults, then swaps the old
 * chain for a new one and applies the window mode. A present copies the back buffer, or a picture
 * drawn by GDI, to the window; both ways end in _Swap, which limits the queued frames. The lost
 * flag links the two: a present or a refused reset may set it, and a completed reset clears it.
 * The remaining methods read the window back and keep the gamma ramp.
 */
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TAdapter9.h"
#include "platform/d3d9/TDevice9.h"
#include "platform/d3d9/TDirect3D9.h"
#include "platform/d3d9/TFormat9.h"
#include "platform/d3d9/TSurface9.h"
#include "platform/window/Gdi.h"
#include "platform/window/Window.h"

#include <algorithm>

// Works in two stages: all the rules first, then the defaults written into *p. A refused call
// therefore leaves the caller's parameters unchanged, and an accepted one leaves a size, format
// and buffer count that _BuildChain can use.
HRESULT TDevice9::_CheckPresentation(D3DPRESENT_PARAMETERS* p, const D3DDISPLAYMODEEX* mode, const char* caller) const
{
    auto refuse = [caller](const char* rule) {
        D3D9Log::Write(D3D9Log::Error, caller, "%s", rule);
        return D3DERR_INVALIDCALL;
    };
    if (!p)
        return refuse("no presentation parameters");
    const UINT maxBuffers = ex ? D3DPRESENT_BACK_BUFFERS_MAX_EX : D3DPRESENT_BACK_BUFFERS_MAX;
    // OVERLAY and FLIPEX lie inside the numeric range and need tests of their own; FLIPEX passes
    // only on an Ex device.
    if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_FLIPEX ||
        p->SwapEffect == D3DSWAPEFFECT_OVERLAY || (p->SwapEffect == D3DSWAPEFFECT_FLIPEX && !ex))
        return refuse("the swap effect is not one of DISCARD, FLIP and COPY");
    if (p->BackBufferCount > maxBuffers)
        return refuse("too many back buffers");
    // A count of 0 is accepted here and becomes 1 at the end.
    if (p->SwapEffect == D3DSWAPEFFECT_COPY && p->BackBufferCount > 1)
        return refuse("the COPY swap effect takes one back buffer");
    // Bad combinations are refused as invalid before the general answer that multisampling is not
    // available. No multisampled request gets past this block.
    if (p->MultiSampleType != D3DMULTISAMPLE_NONE)
    {
        if (p->SwapEffect != D3DSWAPEFFECT_DISCARD)
            return refuse("multisampling needs the DISCARD swap effect");
        if (p->Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)
            return refuse("a multisampled back buffer cannot be lockable");
        D3D9Log::Write(D3D9Log::Error, caller, "multisampled back buffers are not available");
        return D3DERR_NOTAVAILABLE;
    }
    if (p->Windowed && p->FullScreen_RefreshRateInHz != 0)
        return refuse("a window needs refresh rate 0");
    const UINT interval = p->PresentationInterval;
    if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
        interval != D3DPRESENT_INTERVAL_IMMEDIATE)
        return refuse("the presentation interval is not DEFAULT, ONE or IMMEDIATE");
    const D3DFORMAT format = p->BackBufferFormat;
    if (format == D3DFMT_UNKNOWN && !p->Windowed)
        return refuse("full screen needs a back-buffer format");
    // In a window, UNKNOWN passes and is replaced below. The two formats with alpha are accepted
    // by name, beside those IsDisplayFormat allows.
    if (format != D3DFMT_UNKNOWN && format != D3DFMT_A8R8G8B8 && !TDirect3D9::IsDisplayFormat(format) &&
        format != D3DFMT_A1R5G5B5)
        return refuse("the back-buffer format is not a display format");
    if (p->EnableAutoDepthStencil)
    {
        const TFormat9* depth = TFormat9::Find(p->AutoDepthStencilFormat);
        if (!depth || !depth->IsDepth() ||
            !TAdapter9::Get(static_cast<int>(adapter)).Support(p->AutoDepthStencilFormat).depthStencil)
            return refuse("the automatic depth-stencil format is not a depth format");
    }
    if (!p->Windowed)
    {
        if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0)
            return refuse("full screen needs a back-buffer size");
        bool found = false;
        // Modes are listed for X8R8G8B8 whatever back-buffer format was asked for. A rate of 0
        // matches any: 800 x 600 at 0 accepts a listed 800 x 600 at 75 Hz.
        for (const D3DDISPLAYMODE& m : TAdapter9::Modes(static_cast<int>(adapter), D3DFMT_X8R8G8B8))
            if (m.Width == p->BackBufferWidth && m.Height == p->BackBufferHeight &&
                (p->FullScreen_RefreshRateInHz == 0 || m.RefreshRate == p->FullScreen_RefreshRateInHz))
                found = true;
        if (!found)
            return refuse("full screen needs a display mode of the adapter");
        if (ex && mode && (mode->Width != p->BackBufferWidth || mode->Height != p->BackBufferHeight))
            return refuse("the display mode does not match the back buffer");
    }

    // What Direct3D fills in: a window's size and format, one back buffer.
    if (p->Windowed && (p->BackBufferWidth == 0 || p->BackBufferHeight == 0))
    {
        // Starts as zeros, so a failed query gives the same result as an empty client area: the
        // missing sides become 1, never 0.
        RECT client = {};
        GetClientRect(p->hDeviceWindow ? p->hDeviceWindow : focus, &client);
        // Each side is filled in on its own, so a width of 640 with height 0 keeps the 640 and
        // takes only the height from the window.
        if (p->BackBufferWidth == 0)
            p->BackBufferWidth = static_cast<UINT>(std::max(1, client.right - client.left));
        if (p->BackBufferHeight == 0)
            p->BackBufferHeight = static_cast<UINT>(std::max(1, client.bottom - client.top));
    }
    if (p->BackBufferFormat == D3DFMT_UNKNOWN)
        p->BackBufferFormat = D3DFMT_X8R8G8B8;
    // GetBackBuffer checks its index against this count, so with at least 1, index 0 can be asked
    // for.
    if (p->BackBufferCount == 0)
        p->BackBufferCount = 1;
    return D3D_OK;
}

// Makes a single colour surface however many back buffers were asked for, and a depth-stencil
// surface of the same size on request. Expects parameters that _CheckPresentation has completed,
// and no chain still held, since the old pointers are overwritten.
HRESULT TDevice9::_BuildChain(const D3DPRESENT_PARAMETERS& p)
{
    MakeCurrent();
    TTextureStore9::TDesc desc = {D3DRTYPE_SURFACE, p.BackBufferFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                  p.BackBufferWidth, p.BackBufferHeight, 1, 1};
    auto store = std::make_unique<TTextureStore9>(this, desc);
    store->SetLockable((p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
    backBuffer = new TSurface9(this, std::move(store));
    backBuffer->SetDefaultPool(true);
    // The device's own reference, separate from the AddRef that GetBackBuffer does for a caller.
    // _ReleaseChain gives it back.
    backBuffer->AddPrivateRef();
    if (p.EnableAutoDepthStencil)
    {
        desc = {D3DRTYPE_SURFACE, p.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                p.BackBufferWidth, p.BackBufferHeight, 1, 1};
        store = std::make_unique<TTextureStore9>(this, desc);
        store->SetLockable(p.AutoDepthStencilFormat == D3DFMT_D16_LOCKABLE ||
                           p.AutoDepthStencilFormat == D3DFMT_D32F_LOCKABLE);
        autoDepthStencil = new TSurface9(this, std::move(store));
        autoDepthStencil->SetDefaultPool(true);
        autoDepthStencil->AddPrivateRef();
    }
    return D3D_OK;
}

// Gives back the references _BuildChain took. Clearing both pointers makes a second call harmless
// and leaves autoDepthStencil null if the next chain has none.
void TDevice9::_ReleaseChain()
{
    if (backBuffer)
        backBuffer->ReleasePrivateRef();
    if (autoDepthStencil)
        autoDepthStencil->ReleasePrivateRef();
    backBuffer = autoDepthStencil = nullptr;
}

// Brings the swap interval and window mode in line with presentation, so that must be stored
// first. Failures do not stop the reset; a window that stays at another size still gets a picture,
// because _Present scales to the drawable.
void TDevice9::_ApplyPresentation()
{
    // Vertical sync is a request: some drivers cannot change it.
    SDL_GL_SetSwapInterval(presentation.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    const bool fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!presentation.Windowed)
    {
        // SDL takes the display mode from the window when it enters full screen, so the mode is
        // set before the switch.
        SDL_DisplayMode mode = {};
        mode.w = static_cast<int>(presentation.BackBufferWidth);
        mode.h = static_cast<int>(presentation.BackBufferHeight);
        // The Ex interfaces name the display mode; the plain ones the rate.
        mode.refresh_rate = static_cast<int>(
            ex && fullScreenMode.RefreshRate ? fullScreenMode.RefreshRate : presentation.FullScreen_RefreshRateInHz);
        if (SDL_SetWindowDisplayMode(window, &mode) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
            D3D9_WARNING("the window did not go full screen: %s", SDL_GetError());
        // A ramp set while in a window was only stored, and reaches the display here.
        SDL_SetWindowGammaRamp(window, gamma.red, gamma.green, gamma.blue);
    }
    else if (fullScreen)
        SDL_SetWindowFullscreen(window, 0);
}

HRESULT TDevice9::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    return _Reset(parameters, nullptr, "Reset");
}

HRESULT TDevice9::ResetEx(D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullScreenMode)
{
    return _Reset(parameters, fullScreenMode, "ResetEx");
}

// The order is the point: checks come before anything is torn down, so a refused reset keeps the
// old chain. Then the surfaces are unbound, released, rebuilt and the state set to defaults.
HRESULT TDevice9::_Reset(D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* mode, const char* caller)
{
    // A plain device cannot be reset while default-pool resources live, and becomes lost until a
    // later reset succeeds. An Ex device skips this test and also stays usable after bad
    // parameters.
    if (!ex && defaultPoolLive > 0)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "default-pool resources still referenced: %d", defaultPoolLive);
        lost = true;
        return D3DERR_INVALIDCALL;
    }
    const HRESULT hr = _CheckPresentation(parameters, mode, caller);
    if (FAILED(hr))
    {
        if (!ex)
            lost = true;
        return hr;
    }
    MakeCurrent();
    // Unbind the old chain, make the new one, and start from the defaults.
    for (TSurface9*& target : targets)
        _Rebind(target, static_cast<TSurface9*>(nullptr));
    _Rebind(depthStencil, static_cast<TSurface9*>(nullptr));
    _ReleaseChain();
    // Copied after the check, so the stored values include the size, format and count filled in
    // there.
    presentation = *parameters;
    if (mode)
        fullScreenMode = *mode;
    _BuildChain(presentation);
    _ResetState();
    _ApplyPresentation();
    lost = false;
    return D3D_OK;
}

// The window override and dirty region are unnamed and unused; the picture goes to the device's
// own window.
HRESULT TDevice9::Present(const RECT* sourceRect, const RECT* destRect, HWND, const RGNDATA*)
{
    return _Present(sourceRect, destRect);
}

HRESULT TDevice9::PresentEx(const RECT* sourceRect, const RECT* destRect, HWND, const RGNDATA*, DWORD)
{
    return _Present(sourceRect, destRect);
}

// Tests in order for loss, a minimised window and a GDI picture, and copies the back buffer only
// if none applies.
HRESULT TDevice9::_Present(const RECT* sourceRect, const RECT* destRect)
{
    // The flag stays set after the condition has passed, so presents go on failing until a reset
    // completes.
    if (_LossCondition())
        lost = true;
    if (lost)
        return D3DERR_DEVICELOST;
    // A success code, so the caller must compare for it. Nothing is swapped and no fence is added.
    if (ex && IsIconic(deviceWindow))
        return S_PRESENT_OCCLUDED;
    // What GDI drew into the window since it last showed stands for this
    // frame.
    std::vector<uint32_t> picture;
    int pictureWidth = 0, pictureHeight = 0;
    if (__TakeWindowPicture(deviceWindow, picture, pictureWidth, pictureHeight))
    {
        ShowWindowPicture(picture.data(), pictureWidth, pictureHeight);
        return D3D_OK;
    }
    MakeCurrent();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    // A missing source means the whole back buffer and a missing destination the whole drawable,
    // so by default the picture is stretched to the window.
    const RECT source = sourceRect ? *sourceRect
                                   : RECT{0, 0, static_cast<LONG>(backBuffer->Width()),
                                          static_cast<LONG>(backBuffer->Height())};
    const RECT dest = destRect ? *destRect : RECT{0, 0, width, height};

    // Rows are stored top first; the window's row 0 is its bottom.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scratchFramebuffers[0]);
    backBuffer->Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A blit obeys the scissor test, and a box left from a draw would cut the picture. _Swap marks
    // the scissor for the next draw.
    glDisable(GL_SCISSOR_TEST);
    const bool sameSize = source.right - source.left == dest.right - dest.left &&
                          source.bottom - source.top == dest.bottom - dest.top;
    // Swapping the y ends turns the picture over: in a drawable 600 high, rows 100 to 200 from the
    // top go to y 500 down to 400. Linear filtering is used only when the size changes.
    glBlitFramebuffer(source.left, source.top, source.right, source.bottom, dest.left, height - dest.top, dest.right,
                      height - dest.bottom, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    _Swap();
    CheckGL("Present");
    return D3D_OK;
}

// Expects scratchFramebuffers[0] still bound for reading, as both callers leave it, because the
// detach at the end acts on that binding.
void TDevice9::_Swap()
{
    SDL_GL_SwapWindow(window);
    // No more than the maximum frame latency of frames queue behind the GL.
    framesInFlight.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    // With a latency of 3, the fourth fence makes this wait for the oldest frame. With 0 it waits
    // for the frame just swapped, and the loop ends on an empty queue.
    while (framesInFlight.size() > frameLatency)
    {
        // The wait is at most one second, given in nanoseconds, and the fence is dropped even
        // then, so a stalled GPU slows presents but does not block them for good. The flush bit
        // sends the fence itself to the GPU.
        glClientWaitSync(framesInFlight.front(), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        glDeleteSync(framesInFlight.front());
        framesInFlight.pop_front();
    }
    // The scratch framebuffer keeps nothing attached.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The present changed the framebuffer bindings and turned off the scissor, so the next draw
    // must set both again.
    dirty |= DirtyFramebuffer | DirtyScissor;
}

// Shows pixels, top row first, in place of the back buffer and stretches them to the drawable.
// Does nothing without a context, on a lost device or for an empty picture.
void TDevice9::ShowWindowPicture(const uint32_t* pixels, int pictureWidth, int pictureHeight)
{
    if (lost || !context || !pixels || pictureWidth <= 0 || pictureHeight <= 0)
        return;
    MakeCurrent();
    if (!windowPicture)
        glGenTextures(1, &windowPicture);
    // Through the cache, so that the next draw binds its own texture again.
    cache.BindTexture(0, GL_TEXTURE_2D, windowPicture);
    // This format and type read each 32-bit value as 0xAARRGGBB on any byte order, so no
    // conversion is needed.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pictureWidth, pictureHeight, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Only level 0 is given an image, and the texture is limited to that level so that it counts
    // as complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scratchFramebuffers[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, windowPicture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // Rows are stored top first; the window's row 0 is its bottom.
    glBlitFramebuffer(0, 0, pictureWidth, pictureHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                      pictureWidth == width && pictureHeight == height ? GL_NEAREST : GL_LINEAR);
    _Swap();
    CheckGL("ShowWindowPicture");
}

// Returns the window's pixels with the top row first, sizing the vector and both dimensions
// itself. Leaves framebuffer 0 bound for reading.
bool TDevice9::ReadWindow(std::vector<uint32_t>& pixels, int& width, int& height)
{
    MakeCurrent();
    SDL_GL_GetDrawableSize(window, &width, &height);
    std::vector<uint32_t> bottomUp(static_cast<size_t>(width) * height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
    pixels.resize(bottomUp.size());
    // glReadPixels delivers the bottom row first. With a height of 600, output row 0 comes from
    // row 599 and row 599 from row 0.
    for (int row = 0; row < height; ++row)
        std::copy_n(bottomUp.begin() + static_cast<ptrdiff_t>(height - 1 - row) * width, width,
                    pixels.begin() + static_cast<ptrdiff_t>(row) * width);
    return glGetError() == GL_NO_ERROR;
}

// With a count of 3, indices 0 to 2 give the same surface. Each success adds a reference that the
// caller must release.
HRESULT TDevice9::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
{
    if (!surface || swapChain != 0 || index >= presentation.BackBufferCount)
    {
        D3D9_ERROR("swap chain %u has no back buffer %u", swapChain, index);
        return D3DERR_INVALIDCALL;
    }
    // Every back buffer of the chain is the one the device draws into.
    backBuffer->AddRef();
    *surface = backBuffer;
    return D3D_OK;
}

// Stores the ramp in either mode; in a window it waits for _ApplyPresentation to use it on
// entering full screen.
void TDevice9::SetGammaRamp(UINT swapChain, DWORD, const D3DGAMMARAMP* ramp)
{
    if (swapChain != 0 || !ramp)
        return;
    gamma = *ramp;
    // The display's ramp changes only in full screen, as Direct3D's does.
    if (!presentation.Windowed && SDL_SetWindowGammaRamp(window, gamma.red, gamma.green, gamma.blue) != 0)
        D3D9_WARNING("the display keeps its ramp: %s", SDL_GetError());
}

// Returns the stored ramp, which may differ from the display's while in a window. For another swap
// chain *ramp is left untouched.
void TDevice9::GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp)
{
    if (swapChain == 0 && ramp)
        *ramp = gamma;
}

// Copies the window's picture unscaled to the surface's top left corner. An 800 x 600 window in a
// 1024 x 768 surface leaves 224 black columns on the right and 168 black rows below.
HRESULT TDevice9::GetFrontBufferData(UINT swapChain, IDirect3DSurface9* dest)
{
    D3DSURFACE_DESC desc{};
    // The order of the tests matters: dest is checked before GetDesc is called on it, and the pool
    // and format are read only if that succeeded.
    if (swapChain != 0 || !dest || FAILED(dest->GetDesc(&desc)) || desc.Pool != D3DPOOL_SYSTEMMEM ||
        desc.Format != D3DFMT_A8R8G8B8)
    {
        D3D9_ERROR("the front buffer goes into a system-memory A8R8G8B8 surface of swap chain 0");
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    // The window is read before the surface is locked, so a failed read leaves no lock to undo.
    if (!ReadWindow(pixels, width, height))
        return D3DERR_DRIVERINTERNALERROR;
    D3DLOCKED_RECT locked{};
    if (FAILED(dest->LockRect(&locked, nullptr, 0)))
        return D3DERR_INVALIDCALL;
    // What lies outside the window's picture reads black.
    for (UINT row = 0; row < desc.Height; ++row)
    {
        // Pitch counts bytes and may be larger than 4 x Width, so each row's start is found in
        // bytes before the cast to pixels. Alpha is forced to 0xFF whatever the window held.
        auto* line = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch);
        for (UINT column = 0; column < desc.Width; ++column)
            line[column] = (static_cast<int>(row) < height && static_cast<int>(column) < width)
                               ? (pixels[row * static_cast<size_t>(width) + column] | 0xFF000000u)
                               : 0xFF000000u;
    }
    dest->UnlockRect();
    return D3D_OK;
}
