#pragma once
// TImposterRenderObject: a holder of packed imposter quads that the imposter
// manager draws along with its own queue (vegetation clusters). Holders join
// the manager's list for one batch (TImposterManager::AddRenderObject) while
// the manager is active; the manager copies their quads when it draws the
// batch and then forgets them.

struct TImposterQuad;

class TImposterRenderObject
{
public:
    virtual ~TImposterRenderObject() = default;
    // The number of quads in GetImposterQuads.
    virtual int GetImposterCount() = 0;
    virtual const TImposterQuad* GetImposterQuads() = 0;
};
