#pragma once
// TViewportSet: a named group of up to eight viewports drawn together
// (cluster record type 47).

#include "core/system/TName.h"

#include <cstdint>

class TViewport;

struct TViewportSet
{
    static constexpr uint16_t TypeId = 47;
    static constexpr int MaxViewports = 8;

    TName name;
    int32_t count = 0;
    TViewport* aViewport[MaxViewports] = {};
};
