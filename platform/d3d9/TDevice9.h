/*
 * Declares the object that takes an application's Direct3D 9 calls and keeps the window, the
 * context and the bound state together. Create makes it, and AddRef and Release count the
 * application's references, while bound objects are held through separate private references that
 * _Rebind moves. Child objects call back into it to make its context current, count their uploads
 * and clear deleted names from its GL cache. The dirty bits join the two halves: a setter that
 * changes a value without marking its group leaves the next draw with the old GL state.
 */
#pragma once
// The device: Direct3D 9's state machine over one OpenGL 3.3 core context on
// the focus window. Set* calls store Direct3D values and mark dirty bits; a
// draw or clear applies the groups that are dirty (TDevice9_Apply.cpp). The
// back buffer is a texture the device owns, stretched to the window at
// Present. Spread over TDevice9*.cpp by concern.

#include "platform/d3d9/GLHeaders.h"
#include "platform/d3d9/TGLCache9.h"
#include "platform/d3d9/TDeviceChild9.h"

#include <SDL.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class TDirect3D9;
class TBuffer9;
class TVertexBuffer9;
class TIndexBuffer9;
class TTextureStore9;
class TSurface9;
class TVertexDeclaration9;
class TShader9;
// The map of programs below owns this type through unique_ptr, which needs the full type to delete
// it. The device's destructor is therefore defined in a source file that includes TProgram9.h.
class TProgram9;

// Constructor and destructor are private, so a device comes from Create and goes through Release.
// It cannot live on the stack or be deleted from outside.
class TDevice9 final : public IDirect3DDevice9Ex
{
public:
    // These limits size the arrays below, so an index from the application has to be checked
    // against them before it is used.
    static constexpr UINT MaxTargets = 4;
    static constexpr UINT MaxStreams = 16;
    // Pixel samplers 0-15, the displacement sampler, vertex samplers 257-260.
    static constexpr UINT SamplerSlots = 21;
    // Counted in registers of four floats, so the vertex constants take 256 * 16 = 4096 bytes and
    // the pixel constants 224 * 16 = 3584.
    static constexpr UINT VertexFloatConstants = 256;
    static constexpr UINT PixelFloatConstants = 224;

    // Dirty groups, one per GL call family they feed.
    enum Dirty : uint32_t
    {
        DirtyFramebuffer = 1u << 0,
        DirtyViewport = 1u << 1,
        DirtyScissor = 1u << 2,
        DirtyBlend = 1u << 3,
        DirtyDepthStencil = 1u << 4,
        DirtyRasterizer = 1u << 5,
        DirtyColourMask = 1u << 6,
        DirtyProgram = 1u << 7,
        DirtyVertexConstants = 1u << 8,
        DirtyPixelConstants = 1u << 9,
        DirtyAlphaTest = 1u << 10,
        DirtyTextures = 1u << 11,
        // Also sets bits that have no group yet, so a group added later is covered by a reset
        // without a change here.
        DirtyAll = 0xFFFFFFFFu,
    };

    // Made by CreateDevice(Ex); null with the failure in result.
    static TDevice9* Create(TDirect3D9* parent, bool ex, UINT adapter, HWND focus, DWORD behaviour,
                            D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* mode, HRESULT* result);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) override;
    // Counts the application's references alone. Bindings made by the device do not show up in the
    // returned number.
    ULONG AddRef() override;
    ULONG Release() override;

    // Device, presentation and reset (TDevice9.cpp, TDevice9_Present.cpp)
    HRESULT TestCooperativeLevel() override;
    // An estimate for the application, not a budget the device enforces; it never exceeds 4095 MB.
    UINT GetAvailableTextureMem() override;
    HRESULT EvictManagedResources() override;
    // The returned parent has been given a reference that the caller must release.
    HRESULT GetDirect3D(IDirect3D9** direct3D) override;
    // Passed on to the parent with this device's adapter, so the answer is the one the application
    // gets before it creates a device.
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const RGNDATA* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override;
    HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9* dest) override;
    HRESULT PresentEx(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                      const RGNDATA* dirtyRegion, DWORD flags) override;
    // Takes 0 as a request for the default, so GetMaximumFrameLatency afterwards reports 3 and not
    // 0.
    HRESULT SetMaximumFrameLatency(UINT maxLatency) override;
    HRESULT GetMaximumFrameLatency(UINT* maxLatency) override;
    HRESULT CheckDeviceState(HWND window) override;
    HRESULT ResetEx(D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullScreenMode) override;
    HRESULT GetDisplayModeEx(UINT swapChain, D3DDISPLAYMODEEX* mode, D3DDISPLAYROTATION* rotation) override;

    // Resources (TDevice9_Resources.cpp)
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DVolumeTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD multiSampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                               HANDLE* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD multiSampleQuality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* sharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;

    // Copies between surfaces (TDevice9_Copy.cpp)
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                          const POINT* destPoint) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;

    // State (TDevice9_State.cpp)
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const void* material) override;
    HRESULT SetLight(DWORD index, const void* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD sampler, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT SetNPatchMode(float segments) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) override;
    HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** indices) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
    HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override;

    // Drawing (TDevice9_Draw.cpp)
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;

    // For the device's objects.
    void MakeCurrent();
    // Fixed at creation. It decides whether the Ex interface can be queried and whether
    // TestCooperativeLevel can report a loss at all.
    bool IsEx() const { return ex; }
    // Objects the plain Reset refuses to outlive.
    void CountDefaultPool(int change) { defaultPoolLive += change; }
    // Callers pass the bytes they really sent. A 1000-byte buffer counts 1000 at its first upload
    // and 16 at the next if only 16 bytes were written in between.
    void CountUpload(UINT64 bytes) { uploadedBytes += bytes; }
    UINT64 UploadedBytes() const { return uploadedBytes; }
    // A program that can no longer be drawn with; its linked pairs go.
    void Forget(TShader9* shader);
    // Code that deletes a GL object must tell this cache about the name, as TBuffer9 does before
    // glDeleteBuffers.
    TGLCache9& Cache() { return cache; }
    // Test builds log a GL error left by a call; release builds skip the check.
    void CheckGL(const char* caller);
    // Marks the device lost without looking at the window. A plain device then answers
    // D3DERR_DEVICENOTRESET even if its window is not minimised.
    void Lose() { lost = true; }
    // Keeps a plain pointer and takes no reference, so a tracked object must call Untrack before
    // it goes, or EvictManagedResources would call into freed memory. Tracking an object twice has
    // no further effect.
    void Track(TChild9* child) { managedResources.insert(child); }
    void Untrack(TChild9* child) { managedResources.erase(child); }
    bool ReadWindow(std::vector<uint32_t>& pixels, int& width, int& height);
    // Shows what GDI drew into the device window (rows top first, stretched
    // to the window) in place of a frame.
    void ShowWindowPicture(const uint32_t* pixels, int width, int height);

private:
    // One vertex stream as SetStreamSource describes it. The buffer is held by a private
    // reference; offset and stride are in bytes.
    struct TStream
    {
        TVertexBuffer9* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
    };

    // Stores its arguments and fills the gamma ramp, with no window or GL work. What can fail is
    // left to Create, which can report it.
    TDevice9(TDirect3D9* parent, bool ex, UINT adapter, HWND focus, DWORD behaviour);
    // Must cope with a device that Create gave up on halfway. Without a context it skips the GL
    // work, and without parentHeld it leaves the parent's count alone.
    ~TDevice9();

    // Create calls this before it makes a context, so refused parameters leave no GL objects
    // behind.
    HRESULT _CheckPresentation(D3DPRESENT_PARAMETERS* parameters, const D3DDISPLAYMODEEX* mode,
                               const char* caller) const;
    // Create runs this after the chain and the default state are in place, when nothing further
    // can fail.
    void _ApplyPresentation();
    // Needs the context to be current. If it fails, Create deletes the device, so anything made by
    // then is left to _ReleaseChain.
    HRESULT _BuildChain(const D3DPRESENT_PARAMETERS& parameters);
    // The destructor calls this whenever there is a context, even if _BuildChain failed or never
    // ran, so it has to accept missing surfaces.
    void _ReleaseChain();
    void _ResetState();
    HRESULT _Reset(D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* mode, const char* caller);
    HRESULT _Present(const RECT* sourceRect, const RECT* destRect);
    // The swap and the bound on frames in flight, after a picture is drawn.
    void _Swap();
    // True for a full-screen device whose window is minimised. A windowed device never meets it.
    bool _LossCondition() const;
    // A render-target or depth-stencil surface in the default pool; kind
    // names it in the refusal of multisampling.
    HRESULT _CreateDefaultSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                  DWORD usage, bool lockable, IDirect3DSurface9** surface, HANDLE* sharedHandle,
                                  const char* kind, const char* caller);

    // Draw preparation (TDevice9_Apply.cpp)
    HRESULT _PrepareDraw(const char* caller);
    void _ApplyFramebuffer();
    void _ApplyViewport();
    void _ApplyScissor();
    void _ApplyBlend();
    void _ApplyDepthStencil();
    void _ApplyRasterizer();
    void _ApplyColourMask();
    void _ApplyConstants(bool vertex);
    void _ApplyTextures();
    void _ApplySampler(UINT slot);
    bool _BindVertexInput(UINT lastVertex, const char* caller);
    void _TargetsWritten();

    // Bindings hold private references.
    template <class T>
    static void _Rebind(T*& slot, T* value)
    {
        // Binding the same object again changes no count. Otherwise the new object is referenced
        // before the old one is let go, and either may be null.
        if (slot == value)
            return;
        if (value)
            value->Child().AddPrivateRef();
        // The slot gets its new value before the old object is released. If that release destroys
        // the object, code it calls in the device no longer finds it bound.
        T* old = slot;
        slot = value;
        if (old)
            old->Child().ReleasePrivateRef();
    }

    // Starts at 1 for the caller of Create, who therefore does not call AddRef on the new device.
    ULONG refs = 1;
    TDirect3D9* parent;
    // Set once the device has taken its reference on parent; the destructor gives back that one
    // reference and no other.
    bool parentHeld = false;
    std::set<TChild9*> managedResources;
    bool ex;
    UINT adapter;
    // Serves as the device window when the parameters name none, and is otherwise reported back by
    // GetCreationParameters.
    HWND focus;
    DWORD behaviour;
    // The window tested for being minimised and the one whose GDI pictures are shown. It may
    // differ from focus.
    HWND deviceWindow = nullptr;
    // The SDL window behind deviceWindow, on which the context was created and is made current.
    SDL_Window* window = nullptr;
    // Null until Create has made it. The destructor takes null to mean that there are no GL
    // objects to delete.
    SDL_GLContext context = nullptr;
    // The parameters in force. Windowed decides whether the device can be lost, and the back
    // buffer size gives the default viewport and scissor rectangle.
    D3DPRESENT_PARAMETERS presentation = {};
    D3DDISPLAYMODEEX fullScreenMode = {};
    // Set by Lose, or when TestCooperativeLevel finds the loss condition. It outlasts that
    // condition, so restoring the window alone does not make the device usable again.
    bool lost = false;
    bool inScene = false;
    // SetMaximumFrameLatency keeps this between 1 and 20.
    UINT frameLatency = 3;
    // One fence per presented frame still in flight.
    std::deque<GLsync> framesInFlight;
    // Changed by the amounts given to CountDefaultPool, so each object has to take back on its end
    // what it added at its start.
    int defaultPoolLive = 0;
    UINT64 uploadedBytes = 0;
    D3DGAMMARAMP gamma = {};

    // The chain's surfaces. _ResetState binds them as target 0 and depth buffer, which adds a
    // private reference to each that exists; unbinding one does not clear the pointer here.
    TSurface9* backBuffer = nullptr;
    TSurface9* autoDepthStencil = nullptr;

    // State
    uint32_t dirty = DirtyAll;
    // Indexed by the D3DRS_ number, with float states kept as their raw bits.
    DWORD renderStates[256] = {};
    // The first index is a slot from SamplerSlot, not a Direct3D sampler number; the second is the
    // D3DSAMP_ number, which runs from 1 to 13 and leaves entry 0 unused.
    DWORD samplerStates[SamplerSlots][14] = {};
    // Eight stages, indexed by D3DTSS_ numbers up to 32, hence 33 entries.
    DWORD stageStates[8][33] = {};
    // A map, because transform numbers are sparse: view is 2, projection 3, and the world matrices
    // start at 256. After a reset it is empty, so a missing entry means the transform was not set.
    std::map<DWORD, D3DMATRIX> transforms;
    // Held by their common base, so 2D, cube and volume textures share one array. The index is a
    // slot from SamplerSlot.
    TChild9* textures[SamplerSlots] = {};
    TSurface9* targets[MaxTargets] = {};
    TSurface9* depthStencil = nullptr;
    D3DVIEWPORT9 viewport = {};
    RECT scissor = {};
    TVertexDeclaration9* declaration = nullptr;
    DWORD fvf = 0;
    TShader9* vertexShader = nullptr;
    TShader9* pixelShader = nullptr;
    TStream streams[MaxStreams];
    TIndexBuffer9* indices = nullptr;
    float vertexF[VertexFloatConstants][4] = {};
    int vertexI[16][4] = {};
    BOOL vertexB[16] = {};
    float pixelF[PixelFloatConstants][4] = {};
    int pixelI[16][4] = {};
    BOOL pixelB[16] = {};

    // GL objects
    TGLCache9 cache;
    GLuint vertexArray = 0;
    uint32_t enabledAttributes = 0;
    GLuint drawFramebuffer = 0;
    GLuint scratchFramebuffers[2] = {};
    // The texture GDI's window pictures go through.
    GLuint windowPicture = 0;
    // One GL sampler object per slot. A bound sampler object overrides the texture's own filtering
    // and addressing, so one texture can be sampled differently in two slots.
    GLuint samplers[SamplerSlots] = {};
    // By vertex program, pixel program and whether the alpha test is on.
    std::map<std::tuple<TShader9*, TShader9*, bool>, std::unique_ptr<TProgram9>> programs;
    // Points into programs and owns nothing. Null means that the next draw has to choose one;
    // Forget clears it when its entry is erased, and so does a reset.
    TProgram9* program = nullptr;
};

// The device's sampler slot for a Direct3D sampler number, or -1.
int SamplerSlot(DWORD sampler);
