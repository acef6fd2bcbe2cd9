#pragma once
// THelpCategory (class type 170): one category of the help window: its name
// (a text id, shown in the window's list), its page count (0-4; more show
// as four) and each page's text id and picture.

#include "core/system/TName.h"

#include <cstdint>

class TClassDescription;
class TTexture;

struct THelpCategory
{
    static constexpr uint16_t TypeId = 170;
    static constexpr int TextureCount = 4;
    static constexpr int MaxPages = 4;

    static TClassDescription& GetDescription();

    TName name;
    int32_t pageCount = 0;
    TName pageText[MaxPages];
    TTexture* pTexture[TextureCount] = {};
};
