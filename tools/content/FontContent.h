#pragma once
// Texture fonts rendered at build time with FreeType from the font faces a
// Debian package installs, so that no glyph picture is kept as a binary:
//
//     font NAME FACE SIZE [shadow]
//
// NAME in double quotes when it holds spaces; FACE a file of
// /usr/share/fonts/truetype/dejavu (fonts-dejavu-core); SIZE the nominal size
// in pixels (the line height), 6 to 64. '#' starts a comment.
//
// A font holds the codes 32-255 (entries at code - 32, so that the look-up
// is direct; the codes 127-159 and those the face lacks are blank) and then
// every other character the given texts use. Its glyphs sit in cells of one
// size in a grid; the fill layer is white with the coverage as alpha, drawn
// in the text's colour. A shadow font has a black layer first, the coverage
// moved 2 pixels right and down, drawn under the fill. The glyph table and
// the layers' pixels go into the repository given.

#include "tools/content/RepositoryBuilder.h"
#include "tools/content/ShaderContent.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TResource;
class TTextureFont;

struct TFontContent
{
    TFontContent();
    TFontContent(TFontContent&&) noexcept;
    TFontContent& operator=(TFontContent&&) noexcept;
    ~TFontContent();

    // Storage the texture-font manager's array refers to.
    std::unique_ptr<TTextureFont[]> fonts;
    int count = 0;
    // The layer textures' names of each font, in drawing order.
    std::vector<std::vector<std::string>> layers;
};

// How far the shadow layer lies right of and below the fill, in pixels.
constexpr int FontShadowOffset = 2;

// Reads the fonts of the file, renders each with the characters given
// besides 32-255, makes its layer textures (TextureContent.h) and gives the
// fonts to the texture-font manager; false with the first error. The fonts
// depend on their layers once LinkFontLayers has run.
bool BuildFonts(const std::string& path, const std::set<char16_t>& characters, RepositoryBuilder& repository,
                TFontContent& content, TContentError& error);

// Makes every font depend on its layer textures; run once no more textures
// are made (the texture manager's array moves while it grows). The fonts
// and their layers, for the image's link array.
std::vector<TResource*> LinkFontLayers(TFontContent& content);

struct TPicture;

// Paints the text with the face (a file of the faces' folder) at the size
// (pixels to the em) in the colour, its baseline on the row, blended over
// the picture: align 0 starts it at x, 1 centres it on x, 2 ends it there.
// False with the failure when the face does not load or lacks a character.
bool PaintPictureText(TPicture& picture, float x, int baseline, int align, const std::string& faceName, int size,
                      uint32_t colour, const std::u16string& text, std::string& failure);
