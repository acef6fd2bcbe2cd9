#pragma once
// THelpCategory (class type 170): one category of the help window: its name,
// a value, and up to four pictures.

#include "core/system/TName.h"

#include <cstdint>

class TClassDescription;
class TTexture;

struct THelpCategory
{
    static constexpr uint16_t TypeId = 170;
    static constexpr int TextureCount = 4;

    static TClassDescription& GetDescription();

    TName name;
    int32_t value = 0;
    uint8_t reserved[16] = {};
    TTexture* pTexture[TextureCount] = {};
};
