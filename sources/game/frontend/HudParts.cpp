// HudParts: the HUD's pictures, their size and place.
#include "game/frontend/HudParts.h"

#include "core/system/TSystemLog.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "game/frontend/TUIButton.h"

namespace HudParts {

// The class is chosen by the string "TUIButton", and the unchecked cast relies on it: change both
// together. The parent must not be null.
TUIButton* CreatePicture(TUIItem* parent, const char* itemName, const char* textureName)
{
    auto* picture = static_cast<TUIButton*>(parent->CreateChild(itemName, "TUIButton"));
    picture->pTexture = g_TextureManager ? g_TextureManager->FindTexture(TName(textureName)) : nullptr;
    // Also reached when there is no texture manager; the picture is still returned, just without a
    // texture.
    if (!picture->pTexture)
        LOG_ERROR("TGameMenuManager::CreateHud(): error: ", "missing texture %s", textureName);
    return picture;
}

// The item must be a TUIButton, since the cast is unchecked, and the divisor must not be 0. A 256
// x 64 texture with divisor 2 gives 128 x 32.
void SizeFromTexture(TUIItem* item, float divisor)
{
    const TTexture* texture = static_cast<TUIButton*>(item)->pTexture;
    const float width = texture ? static_cast<float>(texture->width) / divisor : 0.0f;
    const float height = texture ? static_cast<float>(texture->height) / divisor : 0.0f;
    item->SetSize(TVector(width, height, 0.0f, 1.0f));
}

void SetSize(TUIItem* item, float width, float height)
{
    item->SetSize(TVector(width, height, 0.0f, 1.0f));
}

void SetPosition(TUIItem* item, float x, float y)
{
    item->SetPosition(TVector(x, y, 0.0f, 1.0f));
}

} // namespace HudParts
