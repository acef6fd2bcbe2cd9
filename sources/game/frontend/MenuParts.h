#pragma once
// What the front end's screens, cells and items share: the canvas's text
// alignments and textured drawing kind, the levels' count, and a few small
// steps on textures, items, the pause and the current level.
#include "core/system/TName.h"
#include "core/system/TTimer.h"
#include "engine/render/materials/TTextureManager.h"
#include "game/frontend/TUIItem.h"
#include "game/logic/TGameLogicManager.h"

#include <cstdint>

namespace MenuParts {

// Text alignment codes: the units digit is the horizontal alignment.
constexpr int32_t AlignLeft = 0;
// Centred, and vertically centred in its rectangle.
constexpr int32_t AlignCentre = 1;
constexpr int32_t AlignRight = 2;
// The canvas drawing kind of textured 2-D triangles.
constexpr int TexturedKind = 5;
// The levels of the game, tutorials and bonus levels aside.
constexpr int LevelCount = 12;
// The room a grid leaves at its right for the scroll bar.
constexpr float ScrollBarRoom = 24.0f;

inline TTexture* FindTexture(const char* textureName)
{
    return g_TextureManager ? g_TextureManager->FindTexture(TName(textureName)) : nullptr;
}

inline void SetPause(const char* owner, float factor)
{
    if (g_Timer)
        g_Timer->SetScale(factor, TName(owner));
}

inline int CurrentLevel()
{
    return g_GameLogicManager ? g_GameLogicManager->GetLevel() : 0;
}

inline void Enable(TUIItem* item, bool enabled)
{
    if (item)
        item->SetEnabled(enabled ? 1 : 0);
}

} // namespace MenuParts
