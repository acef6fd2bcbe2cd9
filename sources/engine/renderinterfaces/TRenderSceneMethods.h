#pragma once
// TRenderSceneMethods: a render-scene listener. Managers that draw along with
// a render queue register with the render scene manager in their
// BeginManager and hear when each queue begins and ends drawing. Header only:
// the engine runtime derives from it without linking the render library.

class TRenderQueue;

class TRenderSceneMethods
{
public:
    virtual ~TRenderSceneMethods() = default;

    virtual void OnRenderQueueBegin(TRenderQueue* queue) { (void)queue; }
    virtual void OnRenderQueueEnd(TRenderQueue* queue) { (void)queue; }
};
