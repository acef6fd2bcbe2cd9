#pragma once
// TUILine: one texture stretched over the item (separators and rules).

#include "game/frontend/TUIItem.h"

class TTexture;

class TUILine : public TUIItem
{
public:
    int Draw() override;

    TTexture* pTexture = nullptr;
};
