// Filling a texture from its repository bytes, and copies between textures.
#include "directx/render/materials/TDxTexture.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "directx/render/materials/DxFormats.h"
#include "directx/render/device/DxState.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Rows of bytes a surface of that height has: block rows for DXT.
UINT ByteRows(D3DFORMAT format, UINT height)
{
    // Four pixel rows share one row of blocks, rounded up: a height of 10 gives 13 / 4 = 3, and a
    // height of 1 still gives 1.
    return IsBlockCompressed(format) ? (height + 3) / 4 : height;
}

// The surface carries a reference that the caller must release, and stays null when the level
// cannot be had. Any type but a cube is cast to a 2-D texture, so volumes must not come here, and
// face matters only for cubes.
IDirect3DSurface9* SurfaceOf(IDirect3DBaseTexture9* texture, int type, UINT face, UINT level)
{
    IDirect3DSurface9* surface = nullptr;
    if (type == TTexture::TypeCube)
        static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level,
                                                                        &surface);
    else
        static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(level, &surface);
    return surface;
}

// Copies a whole surface into one of the same description.
void CopySurface(IDirect3DSurface9* source, IDirect3DSurface9* destination)
{
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT from{};
    D3DLOCKED_RECT to{};
    source->GetDesc(&desc);
    if (FAILED(source->LockRect(&from, nullptr, D3DLOCK_READONLY)))
    {
        LOG_ERROR("_CopySurface(): error: ", "unable to lock surface");
        return;
    }
    if (FAILED(destination->LockRect(&to, nullptr, D3DLOCK_NOSYSLOCK)))
    {
        // The source is already locked at this point and would stay locked after the return.
        source->UnlockRect();
        LOG_ERROR("_CopySurface(): error: ", "unable to lock surface");
        return;
    }
    // The bytes are copied in one run, so this relies on both locks having the same row pitch.
    std::memcpy(to.pBits, from.pBits, GetSurfaceByteSize(desc.Format, desc.Width, desc.Height));
    destination->UnlockRect();
    source->UnlockRect();
}

// Unlocks the level a read's user id names (face * 100 + level for cubes).
void UnlockLevel(IDirect3DBaseTexture9* target, int type, int32_t user)
{
    // The id 305 splits into face 3 and level 5, which works while a chain has fewer than 100
    // levels. Volume and 2-D ids are the bare level.
    if (type == TTexture::TypeVolume)
        static_cast<IDirect3DVolumeTexture9*>(target)->UnlockBox(user);
    else if (type == TTexture::TypeCube)
        static_cast<IDirect3DCubeTexture9*>(target)->UnlockRect(static_cast<D3DCUBEMAP_FACES>(user / 100),
                                                                user % 100);
    else
        static_cast<IDirect3DTexture9*>(target)->UnlockRect(user);
}

} // namespace

// Tests the level table before any read depends on it. It must fit its array, cover the full chain
// of each face, reach the last level that was created, and hold only entries with bytes that lie
// inside the resource. The first failure is logged and returns false, and the caller then drops
// the texture. An empty table does not get here.
bool TDxTexture::_CheckLevelTable(int faces, int created)
{
    if (levelCount < 0 || levelCount > MaxLevelEntries)
    {
        LOG_ERROR("TDxTexture::OnResourceLoad(): error: ", "'%s': level table holds %d entries, at most %d fit",
                  name.asChar(), levelCount, MaxLevelEntries);
        return false;
    }
    // Widened before the multiplication, so a huge level count cannot wrap into a value that
    // passes.
    if (static_cast<int64_t>(levels) * faces > levelCount)
    {
        LOG_ERROR("TDxTexture::OnResourceLoad(): error: ", "'%s': level table holds %d entries for %d levels",
                  name.asChar(), levelCount, levels * faces);
        return false;
    }
    // The levels made are filled from entries face * levels + skippedLevels +
    // level; a chain longer than the table says would read past it.
    const int64_t lastEntry = static_cast<int64_t>(faces - 1) * std::max(levels, 0) + std::max(skippedLevels, 0) +
                              created - 1;
    // A cube with 8 levels, 2 of them skipped and 6 created gives 5 * 8 + 2 + 6 - 1 = 47, the last
    // index of a table with 48 entries.
    if (lastEntry >= levelCount)
    {
        LOG_ERROR("TDxTexture::OnResourceLoad(): error: ",
                  "'%s': level table holds %d entries, the levels made need %lld", name.asChar(), levelCount,
                  static_cast<long long>(lastEntry + 1));
        return false;
    }
    for (int i = 0; i < levelCount; ++i)
    {
        // A read of no bytes would read the whole resource.
        if (aLevel[i].size == 0)
        {
            LOG_ERROR("TDxTexture::OnResourceLoad(): error: ", "'%s': level entry %d (offset %u) holds no bytes",
                      name.asChar(), i, aLevel[i].offset);
            return false;
        }
        // Added in 64 bits, as a high offset plus a size could wrap in 32 bits and look as if it
        // fitted.
        if (static_cast<uint64_t>(aLevel[i].offset) + aLevel[i].size > size)
        {
            LOG_ERROR("TDxTexture::OnResourceLoad(): error: ",
                      "'%s': level entry %d (offset %u size %u) lies outside the resource's %u bytes", name.asChar(),
                      i, aLevel[i].offset, aLevel[i].size, size);
            return false;
        }
    }
    return true;
}

// Creates the device texture, then takes one of three ways: loaded at once when there is nothing
// to read, not loaded when the level table is bad, or reads queued for each level, with
// OnResourceData completing the load later. The return value is 0 in each case, so the outcome
// shows in the resource state.
int TDxTexture::OnResourceLoad()
{
    if (flags & FlagNoDeviceTexture)
    {
        SetLoaded(TResource::Loaded, TResource::KeepPages);
        return 0;
    }
    __Create();
    const int faces = type == TypeCube ? 6 : 1;
    const D3DFORMAT d3d = GetD3DFormat();
    // Asked of the texture itself, since the chain created can differ from levels.
    const UINT created = pTexture->GetLevelCount();
    byteCount = 0;
    // Dynamic textures leave byteCount at 0 and so add nothing to the counter.
    if (!(flags & FlagDynamic))
        for (UINT level = 0; level < created; ++level)
        {
            // Sizes are derived from the full width, so skipped levels add to the shift: a width
            // of 256 with 2 skipped gives 64 at level 0. The lower bound of 1 keeps the narrow
            // side of a long chain from reaching 0.
            const UINT w = std::max(1, width >> (skippedLevels + static_cast<int>(level)));
            const UINT h = std::max(1, height >> (skippedLevels + static_cast<int>(level)));
            const UINT d = type == TypeVolume ? std::max(1, depth >> (skippedLevels + static_cast<int>(level))) : 1;
            byteCount += GetSurfaceByteSize(d3d, w, h) * d * faces;
        }
    // A dynamic texture, or one without level entries, has nothing to read and is ready as soon as
    // it exists.
    if (levelCount == 0 || (flags & FlagDynamic))
    {
        *_Counter() += byteCount;
        SetLoaded(TResource::Loaded, TResource::KeepPages);
        return 0;
    }
    if (!_CheckLevelTable(faces, static_cast<int>(created)))
    {
        pTexture->Release();
        pTexture = nullptr;
        // The bytes were not yet added to the counter, so clearing them here keeps the total
        // right.
        byteCount = 0;
        // The load fails: the texture is unloaded rather than left loading.
        SetLoaded(TResource::NotLoaded, TResource::KeepPages);
        return 0;
    }
    // Set before any read is queued, because each arrival counts it down and the one that reaches
    // 0 finishes the load. A cube with 7 levels waits for 42 reads.
    pendingLevels = static_cast<int32_t>(created) * faces;
    IDirect3DBaseTexture9* target = nullptr;
    IDirect3DDevice9* device = g_Dx.device;
    const UINT w = std::max(1, width >> skippedLevels);
    const UINT h = std::max(1, height >> skippedLevels);
    const UINT d = std::max(1, depth >> skippedLevels);
    HRESULT result = D3D_OK;
    // An Ex device has no managed pool, so the reads fill a system memory copy that _Finish
    // uploads into pTexture.
    if (g_Dx.ex)
    {
        if (type == TypeVolume)
            result = device->CreateVolumeTexture(w, h, d, created, 0, d3d, D3DPOOL_SYSTEMMEM,
                                                 reinterpret_cast<IDirect3DVolumeTexture9**>(&pFilling), nullptr);
        else if (type == TypeCube)
            result = device->CreateCubeTexture(w, created, D3DUSAGE_DYNAMIC, d3d, D3DPOOL_SYSTEMMEM,
                                               reinterpret_cast<IDirect3DCubeTexture9**>(&pFilling), nullptr);
        else
            result = device->CreateTexture(w, h, created, D3DUSAGE_DYNAMIC, d3d, D3DPOOL_SYSTEMMEM,
                                           reinterpret_cast<IDirect3DTexture9**>(&pFilling), nullptr);
        target = pFilling;
    }
    else if (type == TypeVolume)
        target = pTexture;
    else
    {
        // The texture just made is filled; a second one is made for use.
        pFilling = pTexture;
        // The pointer is moved to pFilling and cleared first, so the second __Create does not
        // overwrite the only pointer to the texture being filled.
        pTexture = nullptr;
        const int32_t skip = skippedLevels;
        __Create();
        // The value from the first creation is put back, since the table entries to read are
        // counted from it.
        skippedLevels = skip;
        target = pFilling;
    }
    if (FAILED(result) || !target)
        ABORT("TDxTexture::OnResourceLoad", "unable to create DirectX texture resource ('%s' %d %dx%d)",
              name.asChar(), type, width, height);
    *_Counter() += byteCount;
    _QueueLevels(target, faces);
    return 0;
}

// Works in two passes: the first locks each level and compares its stored size with the locked
// room, the second queues a read straight into each locked block. Levels stay locked after the
// return, until OnResourceData unlocks them one by one. The table must have passed
// _CheckLevelTable, as entries are used here without a range test.
void TDxTexture::_QueueLevels(IDirect3DBaseTexture9* target, int faces)
{
    const D3DFORMAT d3d = GetD3DFormat();
    const int created = static_cast<int>(target->GetLevelCount());
    // Every level is locked and checked before any read is queued, so a
    // level that does not fit leaves no read behind that would keep the
    // texture loading.
    struct TLockedLevel
    {
        void* bits;
        int entry;
        int32_t id;
    };
    std::vector<TLockedLevel> locked;
    locked.reserve(static_cast<size_t>(faces) * created);
    for (int face = 0; face < faces; ++face)
        for (int level = 0; level < created; ++level)
        {
            // Each face owns a run of levels entries, skipped ones included: face 2 with 8 levels
            // and 1 skipped starts at 2 * 8 + 1 = 17.
            const int entry = face * levels + skippedLevels + level;
            void* bits = nullptr;
            int pitch = 0;
            uint64_t lockedBytes = 0;
            UINT levelWidth = 0;
            UINT levelHeight = 0;
            HRESULT result;
            if (type == TypeVolume)
            {
                D3DVOLUME_DESC desc{};
                D3DLOCKED_BOX box{};
                auto* volume = static_cast<IDirect3DVolumeTexture9*>(target);
                volume->GetLevelDesc(level, &desc);
                result = volume->LockBox(level, &box, nullptr, 0);
                bits = box.pBits;
                pitch = box.RowPitch;
                // SlicePitch covers one depth slice, so the box spans Depth of them.
                lockedBytes = static_cast<uint64_t>(box.SlicePitch) * desc.Depth;
                levelWidth = desc.Width;
                levelHeight = desc.Height;
            }
            else
            {
                D3DSURFACE_DESC desc{};
                D3DLOCKED_RECT rect{};
                if (type == TypeCube)
                {
                    auto* cube = static_cast<IDirect3DCubeTexture9*>(target);
                    cube->GetLevelDesc(level, &desc);
                    result = cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), level, &rect, nullptr, 0);
                }
                else
                {
                    auto* texture = static_cast<IDirect3DTexture9*>(target);
                    texture->GetLevelDesc(level, &desc);
                    result = texture->LockRect(level, &rect, nullptr, 0);
                }
                bits = rect.pBits;
                pitch = rect.Pitch;
                // For block formats the pitch spans a row of blocks, so rows are counted in
                // blocks: a height of 64 with a pitch of 128 gives 16 * 128 = 2048 bytes.
                lockedBytes = static_cast<uint64_t>(rect.Pitch) * ByteRows(d3d, desc.Height);
                levelWidth = desc.Width;
                levelHeight = desc.Height;
            }
            if (FAILED(result))
                ABORT("TDxTexture::OnResourceLoad", "unable to lock DirectX resource");
            // Recorded before the size test, so a level that fails it is unlocked together with
            // the earlier ones.
            locked.push_back({bits, entry, type == TypeCube ? face * 100 + level : level});
            // A 2-D level of a plain format matches its lock exactly; any
            // other level must at least fit into it.
            const bool exact = type == Type2D && !IsBlockCompressed(d3d);
            const uint32_t stored = aLevel[entry].size;
            // A read is one run of bytes and cannot step over row padding. A level of 30 x 30
            // texels at 4 bytes stores 3600, but with a pitch of 128 the lock spans 3840; the rows
            // would shift, so it is refused. For the other kinds only a read past the end of the
            // lock is refused.
            if ((exact && lockedBytes != stored) || stored > lockedBytes)
            {
                LOG_ERROR("TDxTexture::OnResourceLoad(): error: ", "'%s': texture invalid pitch %d (%dx%d level %d)",
                          name.asChar(), pitch, levelWidth, levelHeight, entry);
                for (const TLockedLevel& taken : locked)
                    UnlockLevel(target, type, taken.id);
                // A null pFilling means pTexture itself was the target, as for volumes on a device
                // that is not Ex, and it is kept.
                if (pFilling)
                {
                    pFilling->Release();
                    pFilling = nullptr;
                }
                pendingLevels = 0;
                // Unlike a bad table, a bad size ends as loaded: the device texture stays in place
                // without its stored texels.
                SetLoaded(TResource::Loaded, TResource::KeepPages);
                return;
            }
        }
    for (const TLockedLevel& taken : locked)
        ReadAsync(taken.bits, static_cast<int32_t>(aLevel[taken.entry].offset),
                  static_cast<int32_t>(aLevel[taken.entry].size), taken.id, ReadQueued | ReadLockPages);
}

// Handles one finished read: unlocks the level named by user and counts it off. The last level to
// arrive, in whatever order, runs _Finish.
int TDxTexture::OnResourceData(int32_t user, int32_t)
{
    if (pOrphan)
    {
        // Reads of an unloaded texture arrive first, as they were queued
        // first.
        _OrphanReadDone();
        return 0;
    }
    // The same choice as at load time: the separate copy if there is one, otherwise the texture
    // filled in place.
    IDirect3DBaseTexture9* target = pFilling ? pFilling : pTexture;
    // With no fill under way there is no locked level that this read could belong to.
    if (!target || pendingLevels <= 0)
        return 0;
    UnlockLevel(target, type, user);
    if (--pendingLevels == 0)
        _Finish();
    return 0;
}

void TDxTexture::OnResourceReadCancelled(int32_t)
{
    // A dropped read no longer writes into the released texture.
    if (pOrphan)
        _OrphanReadDone();
}

// An orphan is a texture that was unloaded while reads still pointed into its locked memory. It is
// kept until the last of them has arrived or been cancelled: with 3 outstanding, two calls only
// count down and the third releases it.
void TDxTexture::_OrphanReadDone()
{
    if (--orphanLevels > 0)
        return;
    pOrphan->Release();
    pOrphan = nullptr;
    orphanLevels = 0;
}

// Brings the filled copy into the texture used for drawing and reports the load as done. A texture
// filled in place has no copy, so only its state changes. All levels must be unlocked by now,
// which the countdown in OnResourceData ensures.
void TDxTexture::_Finish()
{
    if (pFilling)
    {
        // UpdateTexture moves the whole chain from system memory to the default pool in one call;
        // otherwise the levels are copied one by one on the CPU.
        if (g_Dx.ex)
            g_Dx.device->UpdateTexture(pFilling, pTexture);
        else
        {
            const int faces = type == TypeCube ? 6 : 1;
            const UINT count = pTexture->GetLevelCount();
            for (int face = 0; face < faces; ++face)
                for (UINT level = 0; level < count; ++level)
                {
                    IDirect3DSurface9* from = SurfaceOf(pFilling, type, face, level);
                    IDirect3DSurface9* to = SurfaceOf(pTexture, type, face, level);
                    // A level missing on one side is skipped, while a surface that was obtained is
                    // still released below.
                    if (from && to)
                        CopySurface(from, to);
                    if (from)
                        from->Release();
                    if (to)
                        to->Release();
                }
        }
        pFilling->Release();
        pFilling = nullptr;
    }
    SetLoaded(TResource::Loaded, TResource::UnlockPages);
}

// Copies one level on the CPU between textures that are 2-D or cubes. It returns 0 once the rows
// are copied, and 1 when a texture has no device object or a surface, description or lock cannot
// be had. The unnamed parameters have no effect.
int TDxTexture::Copy(int, int, int destinationLevel, TTexture* sourceTexture, int, int, int sourceLevel)
{
    auto* source = static_cast<TDxTexture*>(sourceTexture);
    Request();
    source->Request();
    if (type != Type2D && type != TypeCube)
        ABORT("TDxTexture::Copy", "invalid destination texture type");
    if (source->type != Type2D && source->type != TypeCube)
        ABORT("TDxTexture::Copy", "invalid source texture type");
    // A request does not guarantee a device texture, so both pointers are tested before use.
    if (!pTexture || !source->pTexture)
        return 1;
    IDirect3DSurface9* to = SurfaceOf(pTexture, type, destinationLevel, destinationLevel);
    IDirect3DSurface9* from = SurfaceOf(source->pTexture, source->type, sourceLevel, sourceLevel);
    int result = 1;
    D3DSURFACE_DESC fromDesc{};
    D3DSURFACE_DESC toDesc{};
    D3DLOCKED_RECT fromRect{};
    D3DLOCKED_RECT toRect{};
    // The tests run left to right, so the source is locked only after both descriptions are known,
    // and it is unlocked only inside this branch.
    if (from && to && SUCCEEDED(from->GetDesc(&fromDesc)) && SUCCEEDED(to->GetDesc(&toDesc)) &&
        SUCCEEDED(from->LockRect(&fromRect, nullptr, D3DLOCK_READONLY)))
    {
        if (SUCCEEDED(to->LockRect(&toRect, nullptr, 0)))
        {
            // Row by row, what fits both levels.
            const UINT bits = static_cast<UINT>(GetFormatBitDepth(fromDesc.Format));
            const UINT blockRows = IsBlockCompressed(fromDesc.Format) ? 4 : 1;
            // Bytes in one row of texels or blocks: 32 bits at a width of 64 gives 256, and a
            // 4-bit block format gives 4 * 64 * 4 / 8 = 128. A width under 4 still counts as a
            // whole block. Taking the smallest value keeps the copy inside both rows.
            const size_t rowBytes = std::min<size_t>(
                {static_cast<size_t>(bits) * std::max(fromDesc.Width, blockRows) * blockRows / 8,
                 static_cast<size_t>(bits) * std::max(toDesc.Width, blockRows) * blockRows / 8,
                 static_cast<size_t>(fromRect.Pitch), static_cast<size_t>(toRect.Pitch)});
            // Each side counts rows in its own format, and the smaller count keeps the loop inside
            // both locks.
            const UINT rows = std::min(ByteRows(fromDesc.Format, fromDesc.Height), ByteRows(toDesc.Format, toDesc.Height));
            // Each side advances by its own pitch, so their padding may differ.
            for (UINT row = 0; row < rows; ++row)
                std::memcpy(static_cast<uint8_t*>(toRect.pBits) + static_cast<size_t>(row) * toRect.Pitch,
                            static_cast<const uint8_t*>(fromRect.pBits) + static_cast<size_t>(row) * fromRect.Pitch,
                            rowBytes);
            to->UnlockRect();
            result = 0;
        }
        from->UnlockRect();
    }
    // Reached on success and failure alike, as each surface obtained holds a reference.
    if (from)
        from->Release();
    if (to)
        to->Release();
    return result;
}
