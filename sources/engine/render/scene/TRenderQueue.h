#pragma once
// TRenderQueue: a named, intrusive, doubly linked list of render objects and
// the flags that say how the render scene manager draws it (class type 58).
// Objects link and unlink themselves (TRenderObject::Link, Unlink).

#include "core/system/TName.h"

#include <cstdint>

class TClassDescription;
class TRenderObject;

struct TRenderObjectList
{
    TRenderObject* pFirst = nullptr;
    TRenderObject* pLast = nullptr;
};

struct TRenderQueue
{
    static constexpr uint16_t TypeId = 58;

    // Flags.
    // Drawn by the scene draw.
    static constexpr uint32_t FlagSceneDraw = 1;
    // The queue's define is set to "1" on the shader while it is drawn.
    static constexpr uint32_t FlagDefine = 2;
    // Drawn nearest first.
    static constexpr uint32_t FlagSorted = 4;
    // The render-scene listeners hear of its begin and end.
    static constexpr uint32_t FlagNotify = 8;

    static TClassDescription& GetDescription();

    TName name;
    TName define;
    uint32_t flags = 0;
    TRenderObjectList lObject;
};
