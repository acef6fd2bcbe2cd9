/*
 * Keeps up to two copies of each face and level, one in memory and one in a GL texture, and moves
 * data across when the side about to be used is behind. A lock reads GL back if it must and
 * records the box to be written; the unlock, or a later Upload, sends that box. Writes made
 * outside a lock have to be reported through GpuWritten or CpuWritten, or the other side goes
 * stale unnoticed. Mipmap generation waits for Upload, the call that returns the texture ready for
 * use. System-memory and scratch textures have no GL side at all.
 */
#include "platform/d3d9/TTextureStore9.h"

#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TDevice9.h"
#include "platform/d3d9/TFormat9.h"

#include <algorithm>
#include <cstring>

namespace {

// Uploads and read-backs bind here, away from the units samplers use.
constexpr GLuint UploadUnit = 24;

// Upper edges are exclusive, so Left 8 with Right 8 is empty, and so is a box whose edges are
// swapped.
bool IsEmpty(const D3DBOX& box)
{
    return box.Left >= box.Right || box.Top >= box.Bottom || box.Front >= box.Back;
}

// Grows into to the smallest box around both. Left to right, 0 to 8 and 32 to 40 become 0 to 40,
// so the texels between are uploaded as well.
void Unite(D3DBOX& into, const D3DBOX& box)
{
    into.Left = std::min(into.Left, box.Left);
    into.Top = std::min(into.Top, box.Top);
    into.Front = std::min(into.Front, box.Front);
    into.Right = std::max(into.Right, box.Right);
    into.Bottom = std::max(into.Bottom, box.Bottom);
    into.Back = std::max(into.Back, box.Back);
}

} // namespace

// Sets the starting state of each level, then makes the GL texture if the pool has one. The bytes
// must be filled before _Create, which sends them.
TTextureStore9::TTextureStore9(TDevice9* device, const TDesc& desc)
    : device(device), desc(desc), format(TFormat9::Find(desc.format))
{
    // Default-pool textures lock only when dynamic; they are filled through
    // system-memory copies otherwise.
    lockable = !(desc.pool == D3DPOOL_DEFAULT && desc.type != D3DRTYPE_SURFACE && !(desc.usage & D3DUSAGE_DYNAMIC));
    // Records lie face by face, as Sub() expects: a cube with 3 levels has 18, and face 5 level 2
    // is the last, 5 * 3 + 2 = 17.
    subs.resize(Faces() * desc.levels);
    for (UINT face = 0; face < Faces(); ++face)
        for (UINT level = 0; level < desc.levels; ++level)
        {
            TSub& sub = Sub(face, level);
            if (IsTarget() && HasGL())
            {
                // Drawn by GL: the CPU copy is made when first read.
                sub.cpuCurrent = false;
                sub.gpuCurrent = true;
            }
            // Without GL, a level's zeros are made when it is first locked or
            // read: a texture whose levels are never touched costs no memory.
            else if (HasGL())
                sub.bytes.assign(format->SliceSize(Width(level), Height(level)) * Depth(level), 0);
        }
    if (HasGL())
        _Create();
}

TTextureStore9::~TTextureStore9()
{
    // The name is 0 for pools without GL and after Evict; there is then nothing to delete and no
    // need for the context.
    if (texture)
    {
        device->MakeCurrent();
        // GL may give a deleted name out again, and a cache that still held it would take the new
        // texture for one already bound.
        device->Cache().ForgetTexture(texture);
        glDeleteTextures(1, &texture);
    }
}

UINT TTextureStore9::Width(UINT level) const { return TFormat9::LevelSize(desc.width, level); }
UINT TTextureStore9::Height(UINT level) const { return TFormat9::LevelSize(desc.height, level); }
UINT TTextureStore9::Depth(UINT level) const { return TFormat9::LevelSize(desc.depth, level); }

GLenum TTextureStore9::Target() const
{
    switch (desc.type)
    {
    case D3DRTYPE_CUBETEXTURE:
        return GL_TEXTURE_CUBE_MAP;
    case D3DRTYPE_VOLUMETEXTURE:
        return GL_TEXTURE_3D;
    default:
        return GL_TEXTURE_2D;
    }
}

GLenum TTextureStore9::FaceTarget(UINT face) const
{
    // GL numbers the six face targets in a row, in the same order as D3DCUBEMAP_FACES: face 3 is
    // negative Y in both.
    return desc.type == D3DRTYPE_CUBETEXTURE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : Target();
}

// Expects texture to be 0, as an existing name would be overwritten and lost. It gives storage to
// all levels and fills those that have CPU bytes, which is how a texture comes back after Evict.
void TTextureStore9::_Create()
{
    device->MakeCurrent();
    glGenTextures(1, &texture);
    device->Cache().BindTexture(UploadUnit, Target(), texture);
    // Automatic mipmaps: the application sees one level, GL holds the chain.
    const bool autoMips = (desc.usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
    const UINT glLevels = autoMips ? TFormat9::FullChain(desc.width, desc.height, desc.depth) : desc.levels;
    glTexParameteri(Target(), GL_TEXTURE_BASE_LEVEL, 0);
    // GL treats a mipmapped texture as incomplete if levels up to this limit are missing, and its
    // default limit is far higher. Three levels give a limit of 2.
    glTexParameteri(Target(), GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(glLevels - 1));
    glTexParameteriv(Target(), GL_TEXTURE_SWIZZLE_RGBA, format->swizzle);
    for (UINT face = 0; face < Faces(); ++face)
        for (UINT level = 0; level < glLevels; ++level)
        {
            // Levels past desc.levels exist only in GL and have no record; Sub() would land on
            // another face or beyond the end.
            const TSub* sub = level < desc.levels ? &Sub(face, level) : nullptr;
            // Null data makes an uncompressed level with undefined contents, as for a new render
            // target that has no CPU bytes.
            const void* data = sub && !sub->bytes.empty() ? sub->bytes.data() : nullptr;
            const GLsizei w = Width(level), h = Height(level), d = Depth(level);
            const GLenum target = FaceTarget(face);
            if (data)
                device->CountUpload(format->SliceSize(w, h) * d);
            if (format->IsCompressed())
            {
                // Declared outside the test below because data points into it until the GL call
                // has been made.
                std::vector<BYTE> zeros;
                if (!data)
                {
                    zeros.assign(format->SliceSize(w, h) * d, 0);
                    data = zeros.data();
                }
                const GLsizei size = static_cast<GLsizei>(format->SliceSize(w, h) * d);
                if (Target() == GL_TEXTURE_3D)
                    glCompressedTexImage3D(target, level, format->internalFormat, w, h, d, 0, size, data);
                else
                    glCompressedTexImage2D(target, level, format->internalFormat, w, h, 0, size, data);
            }
            else if (Target() == GL_TEXTURE_3D)
                glTexImage3D(target, level, format->internalFormat, w, h, d, 0, format->uploadFormat,
                             format->uploadType, data);
            else
                glTexImage2D(target, level, format->internalFormat, w, h, 0, format->uploadFormat,
                             format->uploadType, data);
        }
    for (TSub& sub : subs)
        sub.gpuCurrent = true;
    // The levels beyond the first have no contents yet; the next Upload derives them from level 0.
    mipsDirty = autoMips;
}

// Hands out a pointer into the CPU copy. The checks all come before the first change of state, so
// a refused lock leaves the level as it was.
HRESULT TTextureStore9::Lock(UINT face, UINT level, const D3DBOX* box, DWORD flags, D3DLOCKED_BOX* locked,
                             const char* caller)
{
    if (!locked || face >= Faces() || level >= desc.levels)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "no such level, or no result pointer");
        return D3DERR_INVALIDCALL;
    }
    TSub& sub = Sub(face, level);
    if (sub.locked)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "level %u is already locked", level);
        return D3DERR_INVALIDCALL;
    }
    if (!lockable)
    {
        D3D9Log::Write(D3D9Log::Error, caller,
                       IsTarget() ? "render targets and depth buffers lock only when made lockable"
                                  : "default-pool textures lock only when dynamic");
        return D3DERR_INVALIDCALL;
    }
    const UINT w = Width(level), h = Height(level), d = Depth(level);
    // D3DBOX lists Left, Top, Right, Bottom and then Front, Back, so w and h come before the depth
    // range.
    D3DBOX region = box ? *box : D3DBOX{0, 0, w, h, 0, d};
    // Testing the upper edges is enough: a box that is not empty has its lower edges below them.
    if (IsEmpty(region) || region.Right > w || region.Bottom > h || region.Back > d)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "the region lies outside level %u", level);
        return D3DERR_INVALIDCALL;
    }
    // Right and Bottom may stop short of a block only at the level's own edge. In a level 10 wide,
    // 8 to 10 is accepted and 8 to 9 is not.
    if (format->IsCompressed() && (region.Left % 4 || region.Top % 4 || (region.Right % 4 && region.Right != w) ||
                                   (region.Bottom % 4 && region.Bottom != h)))
    {
        D3D9Log::Write(D3D9Log::Error, caller, "a compressed region must cover whole 4 x 4 blocks");
        return D3DERR_INVALIDCALL;
    }

    // A read-only lock writes nothing, so there is nothing to discard.
    if (flags & D3DLOCK_READONLY)
        flags &= ~D3DLOCK_DISCARD;
    // Only dynamic textures can be discarded; elsewhere the flag means nothing.
    if (!(desc.usage & D3DUSAGE_DYNAMIC))
        flags &= ~D3DLOCK_DISCARD;
    // Textures are never appended to, and the CPU copy never waits on a lock.
    flags &= ~(D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK | D3DLOCK_DONOTWAIT);

    // Empty for a render target not yet read back, and for a level without GL that is touched for
    // the first time.
    if (sub.bytes.empty())
        sub.bytes.assign(format->SliceSize(w, h) * d, 0);
    // A discarded level is to be written anew, so the read-back, which makes the CPU wait for GL,
    // is skipped.
    if (flags & D3DLOCK_DISCARD)
        sub.cpuCurrent = true;
    else if (!sub.cpuCurrent)
        _Download(face, level);
    const UINT pitch = format->RowPitch(w);
    const UINT slice = pitch * format->RowCount(h);
    const UINT rows = format->IsCompressed() ? region.Top / 4 : region.Top;
    const UINT columns = format->IsCompressed() ? region.Left / 4 : region.Left;
    locked->RowPitch = static_cast<INT>(pitch);
    locked->SlicePitch = static_cast<INT>(slice);
    // For block formats the row, column and byte size count blocks. With 8 bytes a block and a
    // pitch of 128, Left 12 and Top 8 give column 3 and row 2, an offset of 2 * 128 + 3 * 8 = 280.
    locked->pBits = sub.bytes.data() + region.Front * slice + rows * pitch + columns * format->bytes;
    sub.locked = true;
    // Any lock, even a read-only one, forgets the clear values, so HoldsDepth and HoldsStencil
    // answer false until the next Cleared.
    sub.depthKnown = sub.stencilKnown = false;
    sub.lockFlags = flags;
    // The box is noted now because Unlock is not told what was written. With
    // D3DLOCK_NO_DIRTY_UPDATE the lock adds nothing to it.
    if (!(flags & D3DLOCK_READONLY) && !(flags & D3DLOCK_NO_DIRTY_UPDATE))
    {
        if (!sub.hasDirty || IsEmpty(sub.dirtyBox))
            sub.dirtyBox = region;
        else
            Unite(sub.dirtyBox, region);
        sub.hasDirty = true;
    }
    return D3D_OK;
}

HRESULT TTextureStore9::Unlock(UINT face, UINT level, const char* caller)
{
    if (face >= Faces() || level >= desc.levels || !Sub(face, level).locked)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "level %u is not locked", level);
        return D3DERR_INVALIDCALL;
    }
    TSub& sub = Sub(face, level);
    sub.locked = false;
    // Without a GL texture, as after Evict, the box stays pending.
    if (sub.hasDirty && texture && sub.gpuCurrent)
    {
        _UploadBox(face, level, sub.dirtyBox);
        sub.hasDirty = false;
        // Generated mipmaps derive from level 0 alone. Setting a flag lets several writes share
        // one generation in Upload.
        if (level == 0 && (desc.usage & D3DUSAGE_AUTOGENMIPMAP))
            mipsDirty = true;
    }
    return D3D_OK;
}

// Marks part of level 0 and sends nothing itself; the box goes up with the next unlock of that
// level or the next Upload. The face must be below Faces(), as it is not checked.
void TTextureStore9::AddDirty(UINT face, const D3DBOX* box)
{
    TSub& sub = Sub(face, 0);
    const D3DBOX whole = {0, 0, Width(0), Height(0), 0, Depth(0)};
    D3DBOX region = box ? *box : whole;
    // Clipping the upper edges also catches boxes wholly outside. In a level 64 wide, 60 to 100
    // becomes 60 to 64, while 70 to 100 becomes 70 to 64, which is empty and ignored.
    region.Right = std::min(region.Right, whole.Right);
    region.Bottom = std::min(region.Bottom, whole.Bottom);
    region.Back = std::min(region.Back, whole.Back);
    if (IsEmpty(region))
        return;
    if (sub.hasDirty)
        Unite(sub.dirtyBox, region);
    else
        sub.dirtyBox = region;
    sub.hasDirty = true;
}

bool TTextureStore9::AnyLocked() const
{
    for (const TSub& sub : subs)
        if (sub.locked)
            return true;
    return false;
}

// Copies a box from the CPU copy to GL. The level's bytes must be allocated and the box must lie
// inside the level. No flags change here: callers clear hasDirty and set mipsDirty.
void TTextureStore9::_UploadBox(UINT face, UINT level, const D3DBOX& box)
{
    TSub& sub = Sub(face, level);
    const UINT w = Width(level), h = Height(level);
    const bool compressed = format->IsCompressed();
    // Whole blocks for compressed levels.
    D3DBOX region = box;
    if (compressed)
    {
        // Rounds outwards to block edges but not past the level. In a level 10 wide, 5 to 9
        // becomes 4 to 10: 9 rounds up to 12 and is cut to 10.
        region.Left &= ~3u;
        region.Top &= ~3u;
        region.Right = std::min(w, (region.Right + 3) & ~3u);
        region.Bottom = std::min(h, (region.Bottom + 3) & ~3u);
    }
    const UINT pitch = format->RowPitch(w);
    const UINT slice = pitch * format->RowCount(h);
    // The pitch of the region taken as an image of its own. The copy below steps by pitch in the
    // source and by rowBytes in the target.
    const UINT rowBytes = format->RowPitch(region.Right - region.Left);
    const UINT firstRow = compressed ? region.Top / 4 : region.Top;
    const UINT rows = format->RowCount(region.Bottom - region.Top);
    const UINT skip = (compressed ? region.Left / 4 : region.Left) * format->bytes;
    const UINT depth = region.Back - region.Front;

    // The region, packed.
    std::vector<BYTE> packed(static_cast<size_t>(rowBytes) * rows * depth);
    for (UINT z = 0; z < depth; ++z)
        for (UINT row = 0; row < rows; ++row)
            std::memcpy(packed.data() + (static_cast<size_t>(z) * rows + row) * rowBytes,
                        sub.bytes.data() + (region.Front + z) * slice + (firstRow + row) * pitch + skip, rowBytes);

    device->MakeCurrent();
    device->Cache().BindTexture(UploadUnit, Target(), texture);
    const GLsizei rw = region.Right - region.Left, rh = region.Bottom - region.Top;
    const GLenum target = FaceTarget(face);
    if (Target() == GL_TEXTURE_3D)
    {
        if (compressed)
            glCompressedTexSubImage3D(target, level, region.Left, region.Top, region.Front, rw, rh, depth,
                                      format->internalFormat, static_cast<GLsizei>(packed.size()), packed.data());
        else
            glTexSubImage3D(target, level, region.Left, region.Top, region.Front, rw, rh, depth, format->uploadFormat,
                            format->uploadType, packed.data());
    }
    else if (compressed)
        glCompressedTexSubImage2D(target, level, region.Left, region.Top, rw, rh, format->internalFormat,
                                  static_cast<GLsizei>(packed.size()), packed.data());
    else
        glTexSubImage2D(target, level, region.Left, region.Top, rw, rh, format->uploadFormat, format->uploadType,
                        packed.data());
    device->CountUpload(packed.size());
}

// Reads the whole level, so it would overwrite CPU bytes newer than GL's; callers use it only when
// the CPU copy is stale or not yet allocated.
void TTextureStore9::_Download(UINT face, UINT level)
{
    TSub& sub = Sub(face, level);
    // GL writes straight through data(), so the memory has to exist first.
    if (sub.bytes.empty())
        sub.bytes.assign(format->SliceSize(Width(level), Height(level)) * Depth(level), 0);
    // With no GL side to read, the bytes stand as they are, zeros if just made.
    if (texture && sub.gpuCurrent)
    {
        device->MakeCurrent();
        device->Cache().BindTexture(UploadUnit, Target(), texture);
        if (format->IsCompressed())
            glGetCompressedTexImage(FaceTarget(face), level, sub.bytes.data());
        else
            glGetTexImage(FaceTarget(face), level, format->uploadFormat, format->uploadType, sub.bytes.data());
    }
    sub.cpuCurrent = true;
}

// The pointer stays good while the store lives, as bytes is never resized once allocated. Writing
// through it records nothing, so a writer must call CpuWritten afterwards.
BYTE* TTextureStore9::CpuCopy(UINT face, UINT level)
{
    TSub& sub = Sub(face, level);
    // Both tests are needed: a level without GL starts out as current, yet has no memory.
    if (!sub.cpuCurrent || sub.bytes.empty())
        _Download(face, level);
    return sub.bytes.data();
}

void TTextureStore9::GpuWritten(UINT face, UINT level)
{
    TSub& sub = Sub(face, level);
    // Since this forgets the clear values, a caller reporting a clear has to call Cleared after
    // GpuWritten, not before.
    sub.depthKnown = sub.stencilKnown = false;
    sub.cpuCurrent = false;
    sub.gpuCurrent = true;
    // A pending box holds older CPU data, and uploading it would overwrite what GL has just
    // written.
    sub.hasDirty = false;
    if (level == 0 && (desc.usage & D3DUSAGE_AUTOGENMIPMAP))
        mipsDirty = true;
}

void TTextureStore9::Cleared(UINT face, UINT level, const float* depth, const DWORD* stencil)
{
    TSub& sub = Sub(face, level);
    // A null pointer makes that part unknown, even if an earlier clear had left it known.
    sub.depthKnown = depth != nullptr;
    sub.depth = depth ? *depth : 0.0f;
    sub.stencilKnown = stencil != nullptr;
    sub.stencil = stencil ? *stencil : 0;
}

bool TTextureStore9::HoldsDepth(UINT face, UINT level, float depth) const
{
    const TSub& sub = Sub(face, level);
    // The comparison is exact. False can mean another value or simply that the contents are not
    // known.
    return sub.depthKnown && sub.depth == depth;
}

bool TTextureStore9::HoldsStencil(UINT face, UINT level, DWORD stencil) const
{
    const TSub& sub = Sub(face, level);
    return sub.stencilKnown && sub.stencil == stencil;
}

// Expects the level's bytes to be allocated, as they are after CpuCopy.
void TTextureStore9::CpuWritten(UINT face, UINT level)
{
    TSub& sub = Sub(face, level);
    sub.depthKnown = sub.stencilKnown = false;
    sub.cpuCurrent = true;
    // The whole level is sent below, which covers any pending box.
    sub.hasDirty = false;
    // Without a texture nothing is lost, as _Create sends all the bytes when it makes one.
    if (texture)
    {
        _UploadBox(face, level, D3DBOX{0, 0, Width(level), Height(level), 0, Depth(level)});
        sub.gpuCurrent = true;
        if (level == 0 && (desc.usage & D3DUSAGE_AUTOGENMIPMAP))
            mipsDirty = true;
    }
}

void TTextureStore9::GenerateMips()
{
    if ((desc.usage & D3DUSAGE_AUTOGENMIPMAP) && texture)
        mipsDirty = true;
}

// Returns 0 for pools without GL. Pending boxes go up before mipmaps are generated, since the
// chain is built from level 0 as GL then holds it.
GLuint TTextureStore9::Upload()
{
    if (!HasGL())
        return 0;
    if (!texture)
        _Create();
    for (UINT face = 0; face < Faces(); ++face)
        for (UINT level = 0; level < desc.levels; ++level)
        {
            TSub& sub = Sub(face, level);
            // A locked level may be half written. Its box stays pending until the unlock or a
            // later Upload.
            if (sub.hasDirty && !sub.locked)
            {
                _UploadBox(face, level, sub.dirtyBox);
                sub.hasDirty = false;
                if (level == 0 && (desc.usage & D3DUSAGE_AUTOGENMIPMAP))
                    mipsDirty = true;
            }
        }
    if (mipsDirty)
    {
        device->MakeCurrent();
        device->Cache().BindTexture(UploadUnit, Target(), texture);
        glGenerateMipmap(Target());
        mipsDirty = false;
    }
    return texture;
}

void TTextureStore9::Evict()
{
    // Other pools keep their GL texture, and a texture already dropped needs no second pass.
    if (desc.pool != D3DPOOL_MANAGED || !texture)
        return;
    // The CPU copy is complete for managed textures; GL's copy is rebuilt.
    for (UINT face = 0; face < Faces(); ++face)
        for (UINT level = 0; level < desc.levels; ++level)
            CpuCopy(face, level);
    device->MakeCurrent();
    device->Cache().ForgetTexture(texture);
    glDeleteTextures(1, &texture);
    texture = 0;
    // _Create sends whole levels, so the boxes have nothing left to add.
    for (TSub& sub : subs)
        sub.hasDirty = false;
}

// Uses the texture as it stands, without uploading or making it. The name must not be 0, which GL
// takes as a request to detach.
void TTextureStore9::Attach(GLenum target, GLenum attachment, UINT face, UINT level)
{
    // Volume textures are attached by their first slice only.
    if (Target() == GL_TEXTURE_3D)
        glFramebufferTextureLayer(target, attachment, texture, level, 0);
    else
        glFramebufferTexture2D(target, attachment, FaceTarget(face), texture, level);
}
