// TCreditsScreen: the credits picture, centred in its window.
#include "game/frontend/TCreditsScreen.h"

#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"

void TCreditsScreen::Create()
{
    TUIButton* window = manager.CreateMenuWindow("Credits", TMenuWindowFrame::None, "Credits");
    if (!window)
        return;
    auto* image = static_cast<TUIButton*>(window->CreateChild("CreditsImage", "TUIButton"));
    image->pTexture = g_TextureManager ? g_TextureManager->FindTexture(TName("ui.credits")) : nullptr;
    // The picture is shown at the texture's own size, so a 1024 by 512 texture gives an item of
    // 1024 by 512. A missing texture gives 0 by 0, and the window is still built.
    const TTexture* texture = image->pTexture;
    image->SetSize(TVector(texture ? static_cast<float>(texture->width) : 0.0f,
                           texture ? static_cast<float>(texture->height) : 0.0f, 0.0f, 1.0f));
    // Both centres sit at half the window, whatever the picture's size.
    image->anchors.SetLeftCentre(0.5f);
    image->anchors.SetTopCentre(0.5f);
}
