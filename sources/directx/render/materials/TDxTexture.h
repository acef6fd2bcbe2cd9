#pragma once
// TDxTexture: a texture over a Direct3D texture (cluster record type 36).
// Repository textures carry a level table, one (offset, size) pair per level
// (for cubes six runs, face after face) relative to the resource's bytes;
// loading locks every level of a texture being filled, queues a read of its
// pair into the locked bits, and when the last level has arrived moves the
// filled texture into the one in use. Textures made at run time have no
// level table and are loaded as soon as they exist.

#include "core/cluster/TClassDescription.h"
#include "engine/render/materials/TTexture.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

// Whether a format is one of the DXT block-compressed ones.
bool IsBlockCompressed(D3DFORMAT format);

class TDxTexture : public TTexture
{
public:
    static constexpr int MaxLevelEntries = 128;
    static constexpr int FlagDynamic = 0x1;
    static constexpr int FlagNoDeviceTexture = 0x2;
    static constexpr int FlagPlaceholder = 0x4;

    struct TLevelEntry
    {
        uint32_t offset;
        uint32_t size;
    };

    TDxTexture() = default;
    TDxTexture(const TDxTexture& other) = default;

    int IsTexture() override { return 1; }
    int OnResourceLoad() override;
    int OnResourceUnload() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override {}
    int OnResourceData(int32_t user, int32_t reserved) override;
    void OnResourceReadCancelled(int32_t user) override;

    int Copy(int reserved1, int reserved2, int destinationLevel, TTexture* source, int reserved5, int reserved6,
             int sourceLevel) override;
    // Cube textures take face x 100 + level.
    void* Lock(int level, int mode, int* pitch, int* size) override;
    int Unlock(int level) override;
    TTextureAnimation* GetTextureAnimation() override;

    // Creates the Direct3D texture for the record's size, format and flags;
    // fatal when the device refuses.
    void __Create();
    // The Direct3D format, derived from the engine format when not set.
    D3DFORMAT GetD3DFormat();

    static TClassDescription& GetDescription();

    IDirect3DBaseTexture9* pTexture = nullptr;
    IDirect3DBaseTexture9* pFilling = nullptr;
    D3DFORMAT d3dFormat = D3DFMT_UNKNOWN;
    uint32_t byteCount = 0;
    int32_t levelCount = 0;
    TLevelEntry aLevel[MaxLevelEntries] = {};
    int32_t pendingLevels = 0;
    int32_t animationIndex = -1;

private:
    // Leading level-table entries the created texture passes over.
    int32_t skippedLevels = 0;
    // The level an active Lock holds, -1 when none.
    int32_t lockedLevel = -1;
    // A texture unloaded while the loader still copied into its levels:
    // the texture those copies write stays alive until they have arrived.
    IDirect3DBaseTexture9* pOrphan = nullptr;
    int32_t orphanLevels = 0;

    // Checks the level table against the resource's bytes and the created
    // texture's levels; logs and answers false when it does not fit.
    bool _CheckLevelTable(int faces, int created);
    // Locks every level of the texture being filled and queues its read.
    void _QueueLevels(IDirect3DBaseTexture9* target, int faces);
    // Moves the filled texture into the texture in use and finishes.
    void _Finish();
    // One read meant for the orphaned texture has arrived or was dropped;
    // the last one frees it.
    void _OrphanReadDone();
    uint32_t* _Counter();
};
