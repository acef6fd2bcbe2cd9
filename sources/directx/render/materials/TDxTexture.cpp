/*
 * Creates, locks and releases the Direct3D object behind a texture and keeps the device's memory
 * counters in step when it goes. __Create chooses between a dynamic texture at full size and a
 * static one that may lose its top levels. Lock and Unlock must be paired, with one level held at
 * a time. OnResourceUnload closes an open lock, sets aside a texture that pending reads still
 * write into, and releases the rest.
 */
#include "directx/render/materials/TDxTexture.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "directx/render/materials/DxFormats.h"
#include "directx/render/device/DxState.h"
#include "directx/render/device/TDxDeviceManager.h"
#include "directx/render/materials/TDxTextureManager.h"
#include "directx/render/materials/TextureLevelSkip.h"
#include "engine/render/materials/TTextureManager.h"

#include <algorithm>
#include <cstring>

bool IsBlockCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

namespace {

double MemoryInUse()
{
    // The cast on the first term makes the whole chain double arithmetic, so the byte counts
    // cannot wrap while they are added. The result is in megabytes: 3145728 bytes give 3.0.
    const TDeviceMemory& m = g_Dx.memory;
    const double sum = static_cast<double>(m.backBuffers) + m.depthStencil + m.textures + m.cubeTextures +
                       m.volumeTextures + m.depthTargets + m.dynamicTexturesAndColorTargets + m.vertexBuffers +
                       m.indexBuffers;
    return sum / 1048576.0;
}

} // namespace

TClassDescription& TDxTexture::GetDescription()
{
    static const TDxTexture prototype;
    // A resource of images: levels link their materials to their textures.
    static TClassDescription description("TTexture", TypeId, sizeof(TDxTexture), &prototype, 1,
                                         {TResource::DependenciesField(), TResource::DependentsField()},
                                         TResource::ImageRules());
    return description;
}

D3DFORMAT TDxTexture::GetD3DFormat()
{
    // The translated format is kept, so a later change of the engine format has no effect unless
    // d3dFormat is set back to D3DFMT_UNKNOWN.
    if (d3dFormat == D3DFMT_UNKNOWN)
        d3dFormat = GetFormat(static_cast<int32_t>(format));
    return d3dFormat;
}

void TDxTexture::__Create()
{
    if (flags & FlagNoDeviceTexture)
        return;
    IDirect3DDevice9* device = g_Dx.device;
    const D3DFORMAT d3d = GetD3DFormat();
    // Starting from a failure code means that a missing device, or a static texture of no known
    // type, reaches the fatal check at the end without a branch of its own.
    HRESULT result = D3DERR_INVALIDCALL;
    skippedLevels = 0;
    if (flags & FlagDynamic)
    {
        // Counted before creation, so the memory figure in the abort message already includes this
        // texture. OnResourceUnload takes the same size off again.
        g_Dx.memory.dynamicTexturesAndColorTargets += size;
        // Dynamic textures go into the default pool, which needs device memory at once; evicting
        // managed resources makes room, and Direct3D brings those back when they are next used.
        if (device)
            device->EvictManagedResources();
        if (type == Type2D)
            result = device ? device->CreateTexture(width, height, levels, D3DUSAGE_DYNAMIC, d3d, D3DPOOL_DEFAULT,
                                                    reinterpret_cast<IDirect3DTexture9**>(&pTexture), nullptr)
                            : result;
        else if (type == TypeCube)
            result = device ? device->CreateCubeTexture(width, levels, D3DUSAGE_DYNAMIC, d3d, D3DPOOL_DEFAULT,
                                                        reinterpret_cast<IDirect3DCubeTexture9**>(&pTexture), nullptr)
                            : result;
        else
            ABORT("TDxTexture::__Create", "invalid dynamic texture type");
    }
    else
    {
        const TDxDeviceManager* manager = TDxDeviceManager::Instance();
        // Only static textures go through the level skip; a dynamic one is created at the size in
        // its record.
        const TTextureSize reduced =
            ApplyLevelSkip(width, height, depth, levels, TextureVariables::mipmapSkip.value.ToInt(),
                           manager ? manager->maxTextureSize : 0, manager && manager->powerOfTwo,
                           IsBlockCompressed(d3d));
        skippedLevels = reduced.skipped;
        // Direct3D needs at least 1 in each dimension, and a negative number cast to UINT would
        // become huge. For levels the floor is 0, which asks Direct3D for the full mipmap chain.
        const UINT w = static_cast<UINT>(std::max(reduced.width, 1));
        const UINT h = static_cast<UINT>(std::max(reduced.height, 1));
        const UINT d = static_cast<UINT>(std::max(reduced.depth, 1));
        const UINT n = static_cast<UINT>(std::max(reduced.levels, 0));
        if (device && type == Type2D)
            result = device->CreateTexture(w, h, n, 0, d3d, g_Dx.resourcePool,
                                           reinterpret_cast<IDirect3DTexture9**>(&pTexture), nullptr);
        else if (device && type == TypeCube)
            result = device->CreateCubeTexture(w, n, 0, d3d, g_Dx.resourcePool,
                                               reinterpret_cast<IDirect3DCubeTexture9**>(&pTexture), nullptr);
        else if (device && type == TypeVolume)
            result = device->CreateVolumeTexture(w, h, d, n, 0, d3d, g_Dx.resourcePool,
                                                 reinterpret_cast<IDirect3DVolumeTexture9**>(&pTexture), nullptr);
    }
    if (FAILED(result) || !pTexture)
    {
        pTexture = nullptr;
        ABORT("TDxTexture::__Create", "unable to create DirectX texture resource ('%s' %d %dx%d) video mem usage %.2f MB",
              name.asChar(), type, width, height, MemoryInUse());
    }
}

uint32_t* TDxTexture::_Counter()
{
    // The dynamic flag is tested before the type so that a dynamic cube map is taken off the
    // counter __Create added it to, not off cubeTextures.
    if (flags & FlagDynamic)
        return &g_Dx.memory.dynamicTexturesAndColorTargets;
    if (type == TypeCube)
        return &g_Dx.memory.cubeTextures;
    if (type == TypeVolume)
        return &g_Dx.memory.volumeTextures;
    return &g_Dx.memory.textures;
}

int TDxTexture::OnResourceUnload()
{
    if (flags & FlagNoDeviceTexture)
        return 0;
    uint32_t* counter = _Counter();
    // Dynamic textures were counted by size, the others by byteCount. The subtraction is capped at
    // the counter's value: with 100 on the counter and 300 to remove, it stops at 0 instead of
    // wrapping.
    const uint32_t bytes = (flags & FlagDynamic) ? size : byteCount;
    *counter -= std::min(*counter, bytes);
    byteCount = 0;
    // This must come before the pointers change hands below, because Unlock works on pTexture and
    // gives up when it is null.
    if (lockedLevel >= 0)
        Unlock(lockedLevel);
    if (pendingLevels > 0 && !pOrphan)
    {
        // Reads still on their way write into the texture being filled.
        pOrphan = pFilling ? pFilling : pTexture;
        // If ten levels were queued and seven have arrived, three reads are left to wait for. The
        // pointer moved to pOrphan is cleared at its source, so the releases below do not free the
        // texture under those reads.
        orphanLevels = pendingLevels;
        if (pOrphan == pTexture)
            pTexture = nullptr;
        else
            pFilling = nullptr;
    }
    if (pFilling)
    {
        pFilling->Release();
        pFilling = nullptr;
    }
    if (pTexture)
    {
        pTexture->Release();
        pTexture = nullptr;
    }
    pendingLevels = 0;
    return 0;
}

void TDxTexture::OnDeviceLost()
{
    // Direct3D 9 refuses to reset a device while default-pool resources exist, and dynamic
    // textures are created in that pool, so they have to be let go first.
    if ((flags & FlagDynamic) && !(flags & FlagNoDeviceTexture) && state != StateUnloaded)
        Release();
}

TTextureAnimation* TDxTexture::GetTextureAnimation()
{
    if (animationIndex < 0 || !g_TextureManager)
        return nullptr;
    return g_TextureManager->GetTextureAnimation(animationIndex);
}

void* TDxTexture::Lock(int level, int mode, int* pitch, int* total)
{
    // lockedLevel can remember a single level, so a second Lock before Unlock is refused even for
    // a different level.
    if (lockedLevel >= 0)
    {
        LOG_ERROR("TDxTexture::Lock(): error: ", "'%s': level %d is locked already", name.asChar(), lockedLevel);
        return nullptr;
    }
    if (Request() != 0 || !pTexture)
    {
        LOG_ERROR("TDxTexture::Lock(): error: ", "'%s': texture is not loaded", name.asChar());
        return nullptr;
    }
    DWORD lockFlags = 0;
    // Mode 0 only reads. Mode 1 on a dynamic texture discards the old contents, so the caller has
    // to write the whole level; Direct3D allows this flag only on dynamic textures. Other
    // combinations lock without flags.
    if (mode == 0)
        lockFlags = D3DLOCK_READONLY;
    else if (mode == 1 && (flags & FlagDynamic))
        lockFlags = D3DLOCK_DISCARD;
    void* bits = nullptr;
    int rowPitch = 0;
    int bytes = 0;
    const int bitsPerPixel = GetFormatBitDepth(GetD3DFormat());
    if (type == TypeVolume)
    {
        D3DVOLUME_DESC desc{};
        D3DLOCKED_BOX box{};
        auto* volume = static_cast<IDirect3DVolumeTexture9*>(pTexture);
        if (FAILED(volume->GetLevelDesc(level, &desc)) || FAILED(volume->LockBox(level, &box, nullptr, lockFlags)))
        {
            LOG_ERROR("TDxTexture::Lock(): error: ", "'%s': level %d cannot be locked", name.asChar(), level);
            return nullptr;
        }
        bits = box.pBits;
        rowPitch = box.RowPitch;
        // The total covers all slices of the level: a slice pitch of 4096 bytes and a depth of 4
        // give 16384.
        bytes = box.SlicePitch * static_cast<int>(desc.Depth);
    }
    else
    {
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT rect{};
        HRESULT result;
        if (type == TypeCube)
        {
            auto* cube = static_cast<IDirect3DCubeTexture9*>(pTexture);
            // The level argument carries the face in its hundreds: 203 means face 2, level 3.
            // Unlock splits it the same way.
            const auto face = static_cast<D3DCUBEMAP_FACES>(level / 100);
            result = cube->GetLevelDesc(level % 100, &desc);
            if (SUCCEEDED(result))
                result = cube->LockRect(face, level % 100, &rect, nullptr, lockFlags);
        }
        else
        {
            auto* texture = static_cast<IDirect3DTexture9*>(pTexture);
            result = texture->GetLevelDesc(level, &desc);
            if (SUCCEEDED(result))
                result = texture->LockRect(level, &rect, nullptr, lockFlags);
        }
        if (FAILED(result))
        {
            LOG_ERROR("TDxTexture::Lock(): error: ", "'%s': level %d cannot be locked", name.asChar(), level);
            return nullptr;
        }
        bits = rect.pBits;
        rowPitch = bitsPerPixel * static_cast<int>(desc.Width) / 8;
        bytes = rowPitch * static_cast<int>(desc.Height);
    }
    // Set only after the lock has succeeded, so a failed call leaves nothing to unlock.
    lockedLevel = level;
    if (pitch)
        *pitch = rowPitch;
    if (total)
        *total = bytes;
    return bits;
}

int TDxTexture::Unlock(int level)
{
    if (lockedLevel < 0 || !pTexture)
        return 1;
    // Cleared before the Direct3D call, so a failing unlock does not block later locks. The level
    // to unlock comes from the argument, which must be the value given to Lock.
    lockedLevel = -1;
    if (type == TypeVolume)
        return FAILED(static_cast<IDirect3DVolumeTexture9*>(pTexture)->UnlockBox(level)) ? 1 : 0;
    if (type == TypeCube)
        return FAILED(static_cast<IDirect3DCubeTexture9*>(pTexture)->UnlockRect(
                   static_cast<D3DCUBEMAP_FACES>(level / 100), level % 100))
                   ? 1
                   : 0;
    return FAILED(static_cast<IDirect3DTexture9*>(pTexture)->UnlockRect(level)) ? 1 : 0;
}
