#pragma once
// The language variants of images. An image whose flags mark it language
// dependent shows, where one exists, the texture of its texture's name cut
// after the last '.' with the current language's code appended:
// "ui.title.png" gives "ui.title.en", "ui.title.de" or "ui.title.si" for
// "English", "Deutsch" or "Slovensko". A name without '.' and any other
// language have no variant. Run over every control image by the command
// ux_update_localization.

#include "ux/controls/TImage.h"

namespace UX {

// Writes the variant's name of the image's texture into the buffer; 0 when
// the image takes no part (no flag, no texture), has no variant or the name
// does not fit.
int FormLocalizedTextureName(const TImage& image, char* buffer, int size);

// The image takes its texture's variant when the texture manager has one;
// otherwise it keeps its texture.
void LocalizeImage(TImage& image);

} // namespace UX
