#pragma once
// What the HUD's screens share: pictures that show a texture found by name,
// and their size and place.

class TUIButton;
class TUIItem;

namespace HudParts {

// A button that only shows a texture found by name. A texture the texture
// manager lacks leaves the picture without texture (and, where it would be
// sized from it, without size), with one error line naming it.
TUIButton* CreatePicture(TUIItem* parent, const char* itemName, const char* textureName);

// The picture takes its texture's size divided by the factor; 0 x 0 without
// a texture.
void SizeFromTexture(TUIItem* item, float divisor);

void SetSize(TUIItem* item, float width, float height);
void SetPosition(TUIItem* item, float x, float y);

} // namespace HudParts
