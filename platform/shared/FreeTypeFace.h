#pragma once
// A font file's face in FreeType, and its glyphs rendered to 8-bit coverage
// at the face's size, each kept once rendered. The dialog font and the
// window stand-in's text faces draw from it; they size the face and read
// its metrics through Face(), each rounding as its own rules say.
//
// Not locked: a caller that shares a face between threads locks around it.
// The library a face was made in outlives it, and FreeType calls that make
// or drop faces of one library must not run at once.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// FreeType's own handle types, declared again so that users of this header
// need not include FreeType's.
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

class TFreeTypeFace
{
public:
    struct TGlyph
    {
        int width = 0;
        int height = 0;
        // Offset of the bitmap's top left from the pen on the baseline
        // (top counts up).
        int left = 0;
        int top = 0;
        // The hinted advance, rounded to whole pixels.
        int advance = 0;
        // width x height coverage bytes, rows top first.
        std::vector<uint8_t> coverage;
    };

    // The first face of a file; null when it does not load.
    static std::unique_ptr<TFreeTypeFace> Open(FT_Library library, const char* file);

    ~TFreeTypeFace();
    TFreeTypeFace(const TFreeTypeFace&) = delete;
    TFreeTypeFace& operator=(const TFreeTypeFace&) = delete;

    FT_Face Face() const { return face; }
    // The glyph number of a character (0, the missing glyph, for one the
    // face lacks).
    unsigned GlyphIndex(char32_t character) const;
    unsigned GlyphCount() const;
    // A glyph by number; an empty one for a number the face cannot render.
    // The reference stays valid while the face lives.
    const TGlyph& GlyphAt(unsigned index);

private:
    explicit TFreeTypeFace(FT_Face face) : face(face) {}

    FT_Face face;
    std::unordered_map<unsigned, std::unique_ptr<TGlyph>> glyphs;
};
