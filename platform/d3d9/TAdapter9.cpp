#include "platform/d3d9/TAdapter9.h"

#include "platform/d3d9/GLHeaders.h"
#include "platform/d3d9/TFormat9.h"
#include "platform/shared/LoadedLibraries.h"
#include "platform/window/WindowSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Every format of the table, probed in turn.
const D3DFORMAT probedFormats[] = {
    D3DFMT_R8G8B8,        D3DFMT_A8R8G8B8,     D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
    D3DFMT_A1R5G5B5,      D3DFMT_A4R4G4B4,     D3DFMT_X4R4G4B4, D3DFMT_R3G3B2,   D3DFMT_A8,
    D3DFMT_A2B10G10R10,   D3DFMT_A8B8G8R8,     D3DFMT_X8B8G8R8, D3DFMT_G16R16,   D3DFMT_A2R10G10B10,
    D3DFMT_A16B16G16R16,  D3DFMT_L8,           D3DFMT_A8L8,     D3DFMT_L16,      D3DFMT_V8U8,
    D3DFMT_Q8W8V8U8,      D3DFMT_V16U16,       D3DFMT_Q16W16V16U16, D3DFMT_R16F, D3DFMT_G16R16F,
    D3DFMT_A16B16G16R16F, D3DFMT_R32F,         D3DFMT_G32R32F,  D3DFMT_A32B32G32R32F, D3DFMT_DXT1,
    D3DFMT_DXT2,          D3DFMT_DXT3,         D3DFMT_DXT4,     D3DFMT_DXT5,     D3DFMT_D16_LOCKABLE,
    D3DFMT_D16,           D3DFMT_D32,          D3DFMT_D24X8,    D3DFMT_D24S8,    D3DFMT_D32F_LOCKABLE,
};

void Drain()
{
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

bool TryTexture(const TFormat9& format, GLenum target)
{
    Drain();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    const GLsizei size = 16;
    std::vector<unsigned char> zeros(format.SliceSize(size, size) * size, 0);
    if (format.IsCompressed())
    {
        const GLsizei bytes = static_cast<GLsizei>(format.SliceSize(size, size));
        if (target == GL_TEXTURE_3D)
            glCompressedTexImage3D(target, 0, format.internalFormat, size, size, size, 0, bytes * size, zeros.data());
        else if (target == GL_TEXTURE_CUBE_MAP)
            for (GLenum face = 0; face < 6; ++face)
                glCompressedTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, format.internalFormat, size, size, 0,
                                       bytes, zeros.data());
        else
            glCompressedTexImage2D(target, 0, format.internalFormat, size, size, 0, bytes, zeros.data());
    }
    else if (target == GL_TEXTURE_3D)
        glTexImage3D(target, 0, format.internalFormat, size, size, size, 0, format.uploadFormat, format.uploadType,
                     nullptr);
    else if (target == GL_TEXTURE_CUBE_MAP)
        for (GLenum face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, format.internalFormat, size, size, 0,
                         format.uploadFormat, format.uploadType, nullptr);
    else
        glTexImage2D(target, 0, format.internalFormat, size, size, 0, format.uploadFormat, format.uploadType, nullptr);
    const bool ok = glGetError() == GL_NO_ERROR;
    glDeleteTextures(1, &texture);
    return ok;
}

bool TryAttachment(const TFormat9& format)
{
    Drain();
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, format.internalFormat, 16, 16, 0, format.uploadFormat, format.uploadType, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GLenum attachment = format.kind == TFormat9::DepthStencil ? GL_DEPTH_STENCIL_ATTACHMENT
                              : format.kind == TFormat9::Depth      ? GL_DEPTH_ATTACHMENT
                                                                    : GL_COLOR_ATTACHMENT0;
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
    const bool ok = glGetError() == GL_NO_ERROR && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return ok;
}

D3DFORMAT DisplayFormat(Uint32 format)
{
    switch (SDL_BITSPERPIXEL(format))
    {
    case 15:
        return D3DFMT_X1R5G5B5;
    case 16:
        return D3DFMT_R5G6B5;
    case 30:
        return D3DFMT_A2R10G10B10;
    default:
        return D3DFMT_X8R8G8B8;
    }
}

// SDL reports 0 when the driver does not know the rate.
UINT RefreshRate(int rate) { return rate > 0 ? static_cast<UINT>(rate) : 60; }

} // namespace

const TAdapter9& TAdapter9::Get(int display)
{
    static std::map<std::pair<std::string, int>, TAdapter9> probed;
    const char* driver = SDL_GetCurrentVideoDriver();
    const auto key = std::make_pair(std::string(driver ? driver : ""), display);
    auto found = probed.find(key);
    if (found == probed.end())
    {
        found = probed.emplace(key, TAdapter9()).first;
        found->second._Probe(display);
    }
    return found->second;
}

TAdapter9::TSupport TAdapter9::Support(D3DFORMAT format) const
{
    const auto found = support.find(format);
    return found == support.end() ? TSupport() : found->second;
}

void TAdapter9::_Probe(int display)
{
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    const int position = static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(display));
    SDL_Window* window = SDL_CreateWindow("probe", position, position, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
    {
        reason = SDL_GetError();
        if (window)
            SDL_DestroyWindow(window);
        if (previousContext)
            SDL_GL_MakeCurrent(previousWindow, previousContext);
        return;
    }
    hasGL = true;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::snprintf(identifier.Driver, sizeof(identifier.Driver), "%s", vendor ? vendor : "");
    std::snprintf(identifier.Description, sizeof(identifier.Description), "%s", renderer ? renderer : "");
    std::snprintf(identifier.DeviceName, sizeof(identifier.DeviceName), "\\\\.\\DISPLAY%d", display + 1);
    // "4.5 (Core Profile) Mesa 22.3.6": the GL version in the high part, the
    // driver's own in the low part.
    unsigned numbers[4] = {};
    int found = 0;
    for (const char* p = version ? version : ""; *p && found < 4; ++p)
        if (*p >= '0' && *p <= '9')
        {
            numbers[found++] = static_cast<unsigned>(std::strtoul(p, const_cast<char**>(&p), 10));
            --p;
        }
    identifier.DriverVersion.HighPart = static_cast<LONG>((numbers[0] << 16) | (numbers[1] & 0xFFFF));
    identifier.DriverVersion.LowPart = (numbers[2] << 16) | (numbers[3] & 0xFFFF);
    // A stable identifier made from the renderer's name (FNV-1a).
    uint64_t hash = 1469598103934665603ull;
    for (const char* p = identifier.Description; *p; ++p)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    identifier.DeviceIdentifier.Data1 = static_cast<uint32_t>(hash);
    identifier.DeviceIdentifier.Data2 = static_cast<uint16_t>(hash >> 32);
    identifier.DeviceIdentifier.Data3 = static_cast<uint16_t>(hash >> 48);

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max3DSize);
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i)
    {
        const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name && (std::strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0 ||
                     std::strcmp(name, "GL_ARB_texture_filter_anisotropic") == 0))
            anisotropic = true;
    }

    for (D3DFORMAT format : probedFormats)
    {
        const TFormat9* row = TFormat9::Find(format);
        TSupport result;
        result.texture = TryTexture(*row, GL_TEXTURE_2D);
        result.cube = result.texture && TryTexture(*row, GL_TEXTURE_CUBE_MAP);
        result.volume = result.texture && !row->IsDepth() && TryTexture(*row, GL_TEXTURE_3D);
        if (!row->IsCompressed() && result.texture)
        {
            const bool attaches = TryAttachment(*row);
            result.renderTarget = attaches && !row->IsDepth();
            result.depthStencil = attaches && row->IsDepth();
        }
        support[format] = result;
    }
    Drain();
    _FillCaps(display);

    // The sanitizer's leak check must still see the driver's globals.
    __PinLoadedLibraries();
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    if (previousContext)
        SDL_GL_MakeCurrent(previousWindow, previousContext);
}

void TAdapter9::_FillCaps(int display)
{
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = static_cast<UINT>(display);
    caps.Caps2 = D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANAUTOGENMIPMAP;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                             D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_SEPARATEALPHABLEND |
                             D3DPMISCCAPS_INDEPENDENTWRITEMASKS | D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING;
    caps.RasterCaps = D3DPRASTERCAPS_SCISSORTEST | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS | D3DPRASTERCAPS_DEPTHBIAS;
    caps.ZCmpCaps = caps.AlphaCmpCaps = 0xFF;           // all eight comparisons
    caps.SrcBlendCaps = caps.DestBlendCaps = 0x3FFF;    // every blend factor
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                       D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP |
                       D3DPTEXTURECAPS_MIPVOLUMEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    caps.TextureFilterCaps = caps.CubeTextureFilterCaps = caps.VolumeTextureFilterCaps = 0x03030300;
    caps.TextureAddressCaps = caps.VolumeTextureAddressCaps = 0x3F;
    caps.MaxTextureWidth = caps.MaxTextureHeight = static_cast<DWORD>(maxTextureSize);
    caps.MaxVolumeExtent = static_cast<DWORD>(max3DSize);
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = static_cast<DWORD>(maxTextureSize);
    caps.MaxAnisotropy = anisotropic ? 16 : 1;
    caps.MaxVertexW = 1e10f;
    caps.GuardBandLeft = caps.GuardBandTop = -1e8f;
    caps.GuardBandRight = caps.GuardBandBottom = 1e8f;
    caps.StencilCaps = 0x1FF;
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures = 8;
    caps.MaxPointSize = 256.0f;
    caps.MaxPrimitiveCount = caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 2048;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.MaxVertexShaderConst = 256;
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.PixelShader1xMaxValue = 65504.0f;
    caps.MasterAdapterOrdinal = static_cast<UINT>(display);
    caps.NumberOfAdaptersInGroup = 1;
    caps.DeclTypes = 0x3FF; // every type from UBYTE4 on
    caps.NumSimultaneousRTs = static_cast<DWORD>(std::min(4, drawBuffers));
    caps.StretchRectFilterCaps = 0x03000300;
    caps.VS20Caps = {1, 24, 32, 4};
    caps.PS20Caps = {0x1F, 24, 32, 4, 512};
    caps.VertexTextureFilterCaps = 0x03000300;
    caps.MaxVShaderInstructionsExecuted = caps.MaxPShaderInstructionsExecuted = 65535;
    caps.MaxVertexShader30InstructionSlots = caps.MaxPixelShader30InstructionSlots = 32768;
}

std::vector<D3DDISPLAYMODE> TAdapter9::Modes(int display, D3DFORMAT format)
{
    std::vector<D3DDISPLAYMODE> modes;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w > 0 && mode.h > 0 &&
            DisplayFormat(mode.format) == format)
            modes.push_back({static_cast<UINT>(mode.w), static_cast<UINT>(mode.h), RefreshRate(mode.refresh_rate),
                             format});
    }
    // Drivers that list no usable mode (the headless one lists one of size 0)
    // still show the desktop's.
    D3DDISPLAYMODE desktop;
    if (modes.empty() && DesktopMode(display, desktop) && desktop.Format == format)
        modes.push_back(desktop);
    return modes;
}

bool TAdapter9::DesktopMode(int display, D3DDISPLAYMODE& result)
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0)
        return false;
    result = {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h), RefreshRate(mode.refresh_rate),
              DisplayFormat(mode.format)};
    return true;
}
