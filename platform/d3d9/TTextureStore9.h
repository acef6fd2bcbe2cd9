#pragma once
// What 2-D, cube and volume textures and standalone surfaces share: the
// description, the format row, the GL texture and, per face and level, the CPU
// copy that locks read and write. Each level records which copies are current
// (CPU, GL or both) and the box written since the last upload; unlock uploads
// that box and nothing else. Surfaces and volumes are views of one level.

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/GLHeaders.h"

#include <vector>

class TDevice9;
struct TFormat9;

class TTextureStore9
{
public:
    struct TDesc
    {
        D3DRESOURCETYPE type; // SURFACE for a standalone surface
        D3DFORMAT format;
        DWORD usage;
        D3DPOOL pool;
        UINT width;
        UINT height;
        UINT depth;
        UINT levels;
    };

    TTextureStore9(TDevice9* device, const TDesc& desc);
    ~TTextureStore9();

    const TDesc& Desc() const { return desc; }
    const TFormat9& Format() const { return *format; }
    UINT Faces() const { return desc.type == D3DRTYPE_CUBETEXTURE ? 6 : 1; }
    UINT Width(UINT level) const;
    UINT Height(UINT level) const;
    UINT Depth(UINT level) const;
    bool HasGL() const { return desc.pool != D3DPOOL_SYSTEMMEM && desc.pool != D3DPOOL_SCRATCH; }
    bool IsTarget() const { return (desc.usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0; }
    GLenum Target() const;
    // GL_TEXTURE_2D, or the cube face's target.
    GLenum FaceTarget(UINT face) const;

    HRESULT Lock(UINT face, UINT level, const D3DBOX* box, DWORD flags, D3DLOCKED_BOX* locked, const char* caller);
    HRESULT Unlock(UINT face, UINT level, const char* caller);
    void AddDirty(UINT face, const D3DBOX* box);
    bool IsLocked(UINT face, UINT level) const { return Sub(face, level).locked; }
    bool AnyLocked() const;
    // Standalone targets lock only when made lockable.
    void SetLockable(bool value) { lockable = value; }

    // The GL texture with every level current, made on first use.
    GLuint Upload();
    GLuint Texture() const { return texture; }
    // The CPU copy of a level, read back from GL first when GL holds the
    // newer copy.
    BYTE* CpuCopy(UINT face, UINT level);
    // GL wrote the level (drawing, copies): the CPU copy is out of date.
    void GpuWritten(UINT face, UINT level);
    // The CPU copy was written whole outside a lock: upload it.
    void CpuWritten(UINT face, UINT level);
    // A depth-stencil level cleared whole: its depth (and stencil) hold the
    // value until anything else writes the level.
    void Cleared(UINT face, UINT level, const float* depth, const DWORD* stencil);
    bool HoldsDepth(UINT face, UINT level, float depth) const;
    bool HoldsStencil(UINT face, UINT level, DWORD stencil) const;
    void GenerateMips();
    // Managed textures drop their GL copy; the next use makes it again.
    void Evict();
    // Attaches a level to the bound draw framebuffer.
    void Attach(GLenum target, GLenum attachment, UINT face, UINT level);

private:
    struct TSub
    {
        std::vector<BYTE> bytes;
        bool cpuCurrent = true;
        bool gpuCurrent = false;
        bool locked = false;
        DWORD lockFlags = 0;
        bool hasDirty = false;
        D3DBOX dirtyBox = {};
        // What a whole clear left, while nothing else has written.
        bool depthKnown = false;
        bool stencilKnown = false;
        float depth = 0.0f;
        DWORD stencil = 0;
    };

    TSub& Sub(UINT face, UINT level) { return subs[face * desc.levels + level]; }
    const TSub& Sub(UINT face, UINT level) const { return subs[face * desc.levels + level]; }
    void _Create();
    void _UploadBox(UINT face, UINT level, const D3DBOX& box);
    void _Download(UINT face, UINT level);

    TDevice9* device;
    TDesc desc;
    const TFormat9* format;
    std::vector<TSub> subs;
    GLuint texture = 0;
    bool mipsDirty = false;
    bool lockable = true;
};
