/*
 * Builds and destroys the device, counts its references, answers questions about its window,
 * display mode and memory, and sets the default state. Create goes from window to presentation
 * check, context, lasting GL objects, back buffer chain and default state, in that order. A
 * failure on the way deletes the device, and the destructor tells from context and parentHeld what
 * there is to undo. The lost flag links the window's condition to what TestCooperativeLevel and
 * CheckDeviceState report.
 */
#include "platform/d3d9/TDevice9.h"

#include "platform/d3d9/D3D9Control.h"
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TAdapter9.h"
#include "platform/d3d9/TBuffer9.h"
#include "platform/d3d9/TDirect3D9.h"
#include "platform/d3d9/TProgram9.h"
#include "platform/d3d9/TShader9.h"
#include "platform/d3d9/TSurface9.h"
#include "platform/d3d9/TTexture9.h"
#include "platform/d3d9/TVertexDeclaration9.h"
#include "platform/shared/LoadedLibraries.h"
#include "platform/window/Gdi.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <cstring>

// Packs the sparse Direct3D numbers into 0-20, the index range of the sampler and texture arrays.
// The displacement sampler 256 gives 16, vertex samplers 257-260 give 17-20, and 16-255 give -1,
// which a caller must test before indexing.
int SamplerSlot(DWORD sampler)
{
    if (sampler < 16)
        return static_cast<int>(sampler);
    if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3)
        return static_cast<int>(sampler - D3DDMAPSAMPLER + 16);
    return -1;
}

TDevice9::TDevice9(TDirect3D9* parent, bool ex, UINT adapter, HWND focus, DWORD behaviour)
    : parent(parent), ex(ex), adapter(adapter), focus(focus), behaviour(behaviour)
{
    // The identity ramp: multiplying by 257 spreads 0-255 over the full 16 bits, so 0 stays 0, 128
    // becomes 32896 and 255 becomes 65535.
    for (UINT i = 0; i < 256; ++i)
        gamma.red[i] = gamma.green[i] = gamma.blue[i] = static_cast<WORD>(i * 257);
}

// The new device carries one reference, which belongs to the caller. On failure the result is null
// and the reason is in *result, so both must be passed on together.
TDevice9* TDevice9::Create(TDirect3D9* parent, bool ex, UINT adapter, HWND focus, DWORD behaviour,
                           D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* mode, HRESULT* result)
{
    const char* caller = ex ? "CreateDeviceEx" : "CreateDevice";
    // The device window wins over the focus window, which serves only when no device window is
    // named.
    HWND target = parameters->hDeviceWindow ? parameters->hDeviceWindow : focus;
    SDL_Window* window = __GetSDLWindow(target);
    if (!window)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "neither a focus window nor a device window");
        *result = D3DERR_INVALIDCALL;
        return nullptr;
    }
    TDevice9* device = new TDevice9(parent, ex, adapter, focus, behaviour);
    device->window = window;
    device->deviceWindow = target;
    *result = device->_CheckPresentation(parameters, mode, caller);
    if (FAILED(*result))
    {
        delete device;
        return nullptr;
    }

    // SDL reads these attributes when it creates a context, so they must be set before
    // SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    device->context = SDL_GL_CreateContext(window);
    if (!device->context)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "no OpenGL 3.3 core context on the window: %s", SDL_GetError());
        *result = D3DERR_NOTAVAILABLE;
        delete device;
        return nullptr;
    }
    device->MakeCurrent();
    // GL assumes by default that rows start on 4-byte boundaries. With an alignment of 1, a row of
    // three one-byte pixels takes 3 bytes and not 4, which fits tightly packed data.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A core context has no default vertex array, and attribute setup and draws need one bound.
    // This one is made once and deleted with the device.
    glGenVertexArrays(1, &device->vertexArray);
    glBindVertexArray(device->vertexArray);
    glGenFramebuffers(1, &device->drawFramebuffer);
    glGenFramebuffers(2, device->scratchFramebuffers);
    glGenSamplers(SamplerSlots, device->samplers);

    // The parameters are stored before _ResetState runs, which takes the viewport, the scissor
    // rectangle and the depth test default from them.
    device->presentation = *parameters;
    if (mode)
        device->fullScreenMode = *mode;
    *result = device->_BuildChain(*parameters);
    if (FAILED(*result))
    {
        delete device;
        return nullptr;
    }
    // This has to follow _BuildChain, because it binds backBuffer and autoDepthStencil as the
    // first target and the depth buffer.
    device->_ResetState();
    device->_ApplyPresentation();
    // The parent is referenced once nothing can fail any more. Until parentHeld is set, deleting
    // the device leaves the parent's count alone.
    parent->AddRef();
    device->parentHeld = true;
    // GDI's drawing into the window shows through this device.
    __SetWindowPictureShow(
        target,
        [](void* user, const uint32_t* pixels, int width, int height) {
            static_cast<TDevice9*>(user)->ShowWindowPicture(pixels, width, height);
        },
        device);
    return device;
}

TDevice9::~TDevice9()
{
    // The window's callback holds a plain pointer to this device, so it is removed before anything
    // it would use is torn down.
    if (deviceWindow)
        __SetWindowPictureShow(deviceWindow, nullptr, nullptr);
    if (context)
    {
        MakeCurrent();
        if (windowPicture)
        {
            cache.ForgetTexture(windowPicture);
            glDeleteTextures(1, &windowPicture);
        }
        // Bindings are dropped while the context is still there and current, because an object
        // that goes with its last reference may own GL names, as TBuffer9 does.
        _Rebind(vertexShader, static_cast<TShader9*>(nullptr));
        _Rebind(pixelShader, static_cast<TShader9*>(nullptr));
        _Rebind(declaration, static_cast<TVertexDeclaration9*>(nullptr));
        _Rebind(indices, static_cast<TIndexBuffer9*>(nullptr));
        for (TStream& stream : streams)
            _Rebind(stream.buffer, static_cast<TVertexBuffer9*>(nullptr));
        for (TChild9*& texture : textures)
            _Rebind(texture, static_cast<TChild9*>(nullptr));
        for (TSurface9*& target : targets)
            _Rebind(target, static_cast<TSurface9*>(nullptr));
        _Rebind(depthStencil, static_cast<TSurface9*>(nullptr));
        _ReleaseChain();
        // Linked programs are destroyed by hand here; left to the member destructors, they would
        // go after the context.
        programs.clear();
        for (GLsync fence : framesInFlight)
            glDeleteSync(fence);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteFramebuffers(1, &drawFramebuffer);
        glDeleteFramebuffers(2, scratchFramebuffers);
        glDeleteSamplers(SamplerSlots, samplers);
        // The sanitizer's leak check must still see the driver's globals.
        __PinLoadedLibraries();
        // The context is released from the thread before it is deleted.
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    if (parentHeld)
        parent->Release();
}

void TDevice9::CheckGL(const char* caller)
{
#ifndef NDEBUG
    // GL can hold several error flags and glGetError clears one per call, so the loop runs until
    // none is left.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        D3D9Log::Write(D3D9Log::Error, caller, "GL error 0x%04x", error);
#else
    (void)caller;
#endif
}

// Callers use this before GL work because another context may be current, such as a second
// device's or the adapter probe's. It costs a single query when the context is already the right
// one.
void TDevice9::MakeCurrent()
{
    if (SDL_GL_GetCurrentContext() != context)
        SDL_GL_MakeCurrent(window, context);
}

// Programs are keyed by shader address, and a later shader could be allocated at the same address.
// An entry left behind would then be found for the wrong shader.
void TDevice9::Forget(TShader9* shader)
{
    for (auto it = programs.begin(); it != programs.end();)
    {
        if (std::get<0>(it->first) == shader || std::get<1>(it->first) == shader)
        {
            // The current program is a plain pointer into the map, so it is cleared before its
            // entry goes, and the dirty bit makes the next draw choose a program again.
            if (program == it->second.get())
            {
                program = nullptr;
                dirty |= DirtyProgram;
            }
            // The name is read before the erase, which destroys the program that holds it.
            cache.ForgetProgram(it->second->Name());
            it = programs.erase(it);
        }
        else
            ++it;
    }
}

HRESULT TDevice9::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    // The Ex interface is given out only by a device created as Ex; a plain one answers
    // E_NOINTERFACE and sets the result to null.
    if (riid == IID_IDirect3DUnknown9 || riid == IID_IDirect3DDevice9 || (ex && riid == IID_IDirect3DDevice9Ex))
    {
        *object = static_cast<IDirect3DDevice9Ex*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TDevice9::AddRef()
{
    return ++refs;
}

ULONG TDevice9::Release()
{
    if (refs == 0)
        return 0;
    // The count is copied first, since no member may be read after the delete.
    const ULONG left = --refs;
    if (left == 0)
        delete this;
    return left;
}

bool TDevice9::_LossCondition() const
{
    return !presentation.Windowed && IsIconic(deviceWindow);
}

// A plain device goes through two steps. While a full-screen window is minimised it answers
// D3DERR_DEVICELOST and remembers that in lost; once the window is back it answers
// D3DERR_DEVICENOTRESET for as long as lost stays set.
HRESULT TDevice9::TestCooperativeLevel()
{
    if (ex)
        return D3D_OK;
    if (_LossCondition())
    {
        lost = true;
        return D3DERR_DEVICELOST;
    }
    return lost ? D3DERR_DEVICENOTRESET : D3D_OK;
}

// The window argument is ignored and the device's own window is tested. Unlike the loss condition,
// a minimised window counts here in windowed mode too.
HRESULT TDevice9::CheckDeviceState(HWND)
{
    if (lost)
        return D3DERR_DEVICELOST;
    if (IsIconic(deviceWindow))
        return S_PRESENT_OCCLUDED;
    return D3D_OK;
}

// Takes the first source that gives a number other than 0: the control setting, the NVX extension,
// then the system's free memory. The result is capped before it is rounded down, so 5,000,000,000
// bytes become 0xFFF00000, or 4095 MB.
UINT TDevice9::GetAvailableTextureMem()
{
    uint64_t bytes = D3D9Control::TextureMemory();
    if (bytes == 0)
    {
        MakeCurrent();
        // GL_NVX_gpu_memory_info's free video memory, in kilobytes.
        GLint extensions = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
        // A core context no longer offers the extensions as one string, so the names are read by
        // index.
        for (GLint i = 0; i < extensions; ++i)
        {
            const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            if (name && std::strcmp(name, "GL_NVX_gpu_memory_info") == 0)
            {
                GLint kilobytes = 0;
                glGetIntegerv(0x9049, &kilobytes);
                bytes = static_cast<uint64_t>(kilobytes) * 1024;
            }
        }
    }
    if (bytes == 0)
    {
        // A software renderer draws in system memory.
        struct sysinfo info = {};
        // sysinfo counts memory in units of mem_unit bytes, so the product gives bytes. If the
        // call fails the answer stays 0.
        if (sysinfo(&info) == 0)
            bytes = static_cast<uint64_t>(info.freeram) * info.mem_unit;
    }
    // Whole megabytes, within 32 bits.
    bytes = std::min<uint64_t>(bytes, 0xFFFFFFFFull) & ~0xFFFFFull;
    return static_cast<UINT>(bytes);
}

HRESULT TDevice9::GetDirect3D(IDirect3D9** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    parent->AddRef();
    *result = parent;
    return D3D_OK;
}

HRESULT TDevice9::GetDeviceCaps(D3DCAPS9* caps)
{
    return parent->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, caps);
}

HRESULT TDevice9::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    if (swapChain != 0 || !mode)
        return D3DERR_INVALIDCALL;
    // Full screen reports the back buffer's own size and format, with 60 Hz standing in for a
    // refresh rate of 0. A windowed device reports the adapter's current mode.
    if (!presentation.Windowed)
    {
        *mode = {presentation.BackBufferWidth, presentation.BackBufferHeight,
                 presentation.FullScreen_RefreshRateInHz ? presentation.FullScreen_RefreshRateInHz : 60,
                 presentation.BackBufferFormat};
        return D3D_OK;
    }
    return parent->GetAdapterDisplayMode(adapter, mode);
}

HRESULT TDevice9::GetDisplayModeEx(UINT swapChain, D3DDISPLAYMODEEX* mode, D3DDISPLAYROTATION* rotation)
{
    D3DDISPLAYMODE plain;
    // Every failure of the plain query comes back as D3DERR_INVALIDCALL, whatever its own code
    // was. The rotation is optional.
    if (!mode || FAILED(GetDisplayMode(swapChain, &plain)))
        return D3DERR_INVALIDCALL;
    *mode = {sizeof(D3DDISPLAYMODEEX), plain.Width, plain.Height, plain.RefreshRate, plain.Format,
             D3DSCANLINEORDERING_PROGRESSIVE};
    if (rotation)
        *rotation = D3DDISPLAYROTATION_IDENTITY;
    return D3D_OK;
}

HRESULT TDevice9::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters)
{
    if (!parameters)
        return D3DERR_INVALIDCALL;
    *parameters = {adapter, D3DDEVTYPE_HAL, focus, behaviour};
    return D3D_OK;
}

HRESULT TDevice9::EvictManagedResources()
{
    MakeCurrent();
    // The set is walked directly, so an Evict must not track or untrack objects. Buffers drop
    // their GL copy here and rebuild it from CPU memory at the next Upload.
    for (TChild9* child : managedResources)
        child->Evict();
    return D3D_OK;
}

HRESULT TDevice9::SetMaximumFrameLatency(UINT maxLatency)
{
    // 0 restores the default of 3; at most 20 frames queue, so larger
    // requests get 20.
    frameLatency = maxLatency == 0 ? 3 : std::min(maxLatency, 20u);
    return D3D_OK;
}

HRESULT TDevice9::GetMaximumFrameLatency(UINT* maxLatency)
{
    if (!maxLatency)
        return D3DERR_INVALIDCALL;
    *maxLatency = frameLatency;
    return D3D_OK;
}

// Returns every binding, constant and state to its starting value. It needs a valid presentation
// and chain, and it drops the private references of whatever was bound.
void TDevice9::_ResetState()
{
    MakeCurrent();
    // States not set below start at 0, so only defaults other than 0 need a line.
    std::fill(std::begin(renderStates), std::end(renderStates), 0u);
    // Direct3D passes float states as DWORDs with the same bits, so 1.0f is stored as 0x3F800000
    // and not as 1.
    auto floatBits = [](float value) {
        DWORD bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    };
    // Depth testing starts enabled only if the device was asked for its own depth buffer.
    renderStates[D3DRS_ZENABLE] = presentation.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    renderStates[D3DRS_SHADEMODE] = 2; // Gouraud
    renderStates[D3DRS_ZWRITEENABLE] = TRUE;
    renderStates[D3DRS_LASTPIXEL] = TRUE;
    renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates[D3DRS_FOGEND] = floatBits(1.0f);
    renderStates[D3DRS_FOGDENSITY] = floatBits(1.0f);
    renderStates[D3DRS_STENCILFAIL] = renderStates[D3DRS_STENCILZFAIL] = renderStates[D3DRS_STENCILPASS] =
        D3DSTENCILOP_KEEP;
    renderStates[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    renderStates[D3DRS_STENCILMASK] = renderStates[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    renderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    renderStates[D3DRS_CLIPPING] = TRUE;
    renderStates[D3DRS_LIGHTING] = TRUE;
    renderStates[D3DRS_COLORVERTEX] = TRUE;
    renderStates[D3DRS_LOCALVIEWER] = TRUE;
    renderStates[D3DRS_DIFFUSEMATERIALSOURCE] = 1;
    renderStates[D3DRS_SPECULARMATERIALSOURCE] = 2;
    renderStates[D3DRS_POINTSIZE] = floatBits(1.0f);
    renderStates[D3DRS_POINTSIZE_MIN] = floatBits(1.0f);
    renderStates[D3DRS_POINTSIZE_MAX] = floatBits(256.0f);
    renderStates[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    renderStates[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    renderStates[D3DRS_COLORWRITEENABLE] = renderStates[D3DRS_COLORWRITEENABLE1] =
        renderStates[D3DRS_COLORWRITEENABLE2] = renderStates[D3DRS_COLORWRITEENABLE3] = 0xF;
    renderStates[D3DRS_BLENDOP] = renderStates[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    renderStates[D3DRS_CCW_STENCILFAIL] = renderStates[D3DRS_CCW_STENCILZFAIL] =
        renderStates[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    renderStates[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    renderStates[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    renderStates[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    for (DWORD* sampler : samplerStates)
    {
        std::fill(sampler, sampler + 14, 0u);
        sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
    // Stage 0 starts by modulating texture and current colour. The other stages start disabled,
    // and each one reads the texture coordinate set of its own number.
    for (UINT stage = 0; stage < 8; ++stage)
    {
        std::fill(stageStates[stage], stageStates[stage] + 33, 0u);
        stageStates[stage][D3DTSS_COLOROP] = stage == 0 ? 4 : 1; // modulate, disable
        stageStates[stage][D3DTSS_ALPHAOP] = stage == 0 ? 2 : 1; // select argument 1, disable
        stageStates[stage][D3DTSS_COLORARG1] = stageStates[stage][D3DTSS_ALPHAARG1] = 2; // texture
        stageStates[stage][D3DTSS_COLORARG2] = stageStates[stage][D3DTSS_ALPHAARG2] = 1; // current
        stageStates[stage][D3DTSS_TEXCOORDINDEX] = stage;
    }
    transforms.clear();

    _Rebind(vertexShader, static_cast<TShader9*>(nullptr));
    _Rebind(pixelShader, static_cast<TShader9*>(nullptr));
    _Rebind(declaration, static_cast<TVertexDeclaration9*>(nullptr));
    _Rebind(indices, static_cast<TIndexBuffer9*>(nullptr));
    for (TStream& stream : streams)
    {
        _Rebind(stream.buffer, static_cast<TVertexBuffer9*>(nullptr));
        stream.offset = stream.stride = 0;
    }
    for (TChild9*& texture : textures)
        _Rebind(texture, static_cast<TChild9*>(nullptr));
    for (TSurface9*& target : targets)
        _Rebind(target, static_cast<TSurface9*>(nullptr));
    // All targets were emptied just above, so slots 1-3 stay empty and slot 0 gets the back
    // buffer. A null autoDepthStencil simply leaves no depth buffer bound.
    _Rebind(targets[0], backBuffer);
    _Rebind(depthStencil, autoDepthStencil);
    fvf = 0;
    std::memset(vertexF, 0, sizeof(vertexF));
    std::memset(vertexI, 0, sizeof(vertexI));
    std::memset(vertexB, 0, sizeof(vertexB));
    std::memset(pixelF, 0, sizeof(pixelF));
    std::memset(pixelI, 0, sizeof(pixelI));
    std::memset(pixelB, 0, sizeof(pixelB));
    viewport = {0, 0, presentation.BackBufferWidth, presentation.BackBufferHeight, 0.0f, 1.0f};
    scissor = {0, 0, static_cast<LONG>(presentation.BackBufferWidth), static_cast<LONG>(presentation.BackBufferHeight)};
    // Only the choice of program is dropped. The linked programs stay in the map and can be used
    // again after the reset.
    program = nullptr;
    inScene = false;
    // The stored values changed without their groups being marked one by one, so everything is
    // marked for the next draw.
    dirty = DirtyAll;
}
