#pragma once
// TTextureFont: a bitmap font, a resource of class type 38 that stands in
// cluster images. Its repository bytes are its glyph table
// (TextureGlyphTable.h); its dependencies are its layer textures, drawn in
// dependency order: every layer but the last in white, the last in the
// text's colour, so that a font can carry an outline or shadow under its
// fill.
//
// The glyph table is a view of the repository's bytes while the font is
// loaded; only the whole entries that lie in the resource's bytes are used,
// whatever count the image declares.

#include "engine/render/text/TextureGlyphTable.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TTexture;

class TTextureFont : public TResource
{
public:
    static constexpr uint16_t TypeId = 38;
    // The baseline value that centres the cell in the line.
    static constexpr float CentredBaseline = -1.0f;

    TTextureFont() = default;
    TTextureFont(const TTextureFont& other);

    // Points the glyph table at the resource's bytes and marks the font
    // loaded; bytes that cannot be read leave it unloaded (logged).
    int OnResourceLoad() override;
    // Forgets the glyph table.
    int OnResourceUnload() override;

    // The entries in use: 0 while unloaded.
    int32_t GetGlyphCount() const;
    // The glyph of a code (TextureGlyphTable.h); false when the font has
    // none.
    bool FindGlyph(uint32_t code, TTextureGlyph* glyph) const;

    // The layer textures: the dependencies that are textures, in order.
    int GetLayerCount() const;
    TTexture* GetLayer(int index) const;

    // Forgets the glyph view and repository an image carried and leaves the
    // font unloaded.
    void __ResetRuntime();

    static TClassDescription& GetDescription();

    // Copied with the font; not read.
    int32_t reserved = 0;
    // Pixels from one line to the next at scale 1; the font's nominal size.
    int32_t lineHeight = 0;
    // Scaled pixels from the cell's top to the given y; CentredBaseline
    // centres the cell in the line.
    float baseline = CentredBaseline;
    // Added to the caller's letter spacing by wrapped text.
    float extraSpacing = 0.0f;
    // Size of every glyph quad at scale 1.
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    // As declared by the image; see GetGlyphCount.
    int32_t glyphCount = 0;
    // Set while loaded.
    const uint8_t* glyphTable = nullptr;

private:
    // Set with the glyph table: the declared count held to the bytes.
    int32_t _UsableCount() const;
};
