#pragma once
// TRenderTarget: a render target resource (resource kind 6). It can be bound
// as colour output 0 alone or with up to three further colour targets, each
// with an optional depth-stencil target, and read as a shader texture.
// Operations the implementation does not offer are fatal "unimplemented";
// they are defined in the header, so the class has no key function.

#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TTexture;

class TRenderTarget : public TResource
{
public:
    // The target as a texture, so it can be bound to a shader.
    virtual TTexture* GetTexture() { UNIMPLEMENTED("TRenderTarget::GetTexture"); }
    // The pixels (mode 0 read-only, 1 without the current content) and
    // their byte size; null for a format that cannot be locked.
    virtual void* Lock(int* /*size*/, int /*mode*/) { UNIMPLEMENTED("TRenderTarget::Lock"); }
    virtual void Unlock() { UNIMPLEMENTED("TRenderTarget::Unlock"); }
    // Output 0, with further colour targets at 1-3 and a depth target; each
    // may be null.
    virtual int ActivateMultiple(TRenderTarget* /*second*/, TRenderTarget* /*third*/, TRenderTarget* /*fourth*/,
                                 TRenderTarget* /*depthStencil*/)
    {
        UNIMPLEMENTED("TRenderTarget::ActivateMultiple");
    }
    // Output 0 alone, with a depth target or null.
    virtual int Activate(TRenderTarget* /*depthStencil*/) { UNIMPLEMENTED("TRenderTarget::Activate"); }
    // Releases one reference.
    virtual void ReleaseReference() { UNIMPLEMENTED("TRenderTarget::ReleaseReference"); }

    TRenderTarget() { kind = KindRenderTarget; }
};
