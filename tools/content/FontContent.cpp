/*
 * Renders glyphs with FreeType, either into the atlas textures and glyph tables of whole fonts or
 * as one line of text painted into a picture. BuildFonts parses the font list and settles one list
 * of character codes; for each font BuildFont then renders those codes, plans a grid of equal
 * cells, paints the coverage and adds textures and table to the repository. A code's position in
 * that list is also its cell number and its table index, so the order must not change between
 * these steps. LinkFontLayers is a separate later step that finds the layer textures by the names
 * BuildFont recorded. PaintPictureText shares the face loading and rendering but needs no grid.
 */
#include "tools/content/FontContent.h"

#include "engine/render/materials/TTexture.h"
#include "engine/render/text/TTextureFont.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/render/text/TextureGlyphTable.h"
#include "tools/content/PicturePaint.h"
#include "tools/content/TextureContent.h"
#include "tools/content/ContentLines.h"
#include "tools/content/ZeroedRecords.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Debian's places for the faces, newest package first.
const char* const FaceFolders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu"};
// ParseFonts spells these two limits out in its error text, so the numbers and the message change
// together.
constexpr int MinSize = 6;
constexpr int MaxSize = 64;
// The limit holds for each side of one font's texture; a font that needs more is refused, not
// split. BuildFont's message names the number too.
constexpr int MaxAtlasSide = 1024;
// Blank texels around every glyph, so that filtering never reaches a
// neighbour's coverage.
constexpr int Margin = 1;
constexpr int FirstCode = 32;
// Up to this code a missing glyph becomes a blank entry; above it a missing glyph is an error in
// BuildFont.
constexpr int LastDirectCode = 255;

// One line of the font list. ParseFonts fills the fields in this order with a braced list, so a
// reordering here must be followed there; PaintPictureText sets the file and size alone.
struct TFontSource
{
    std::string name;
    // The full path FaceFile found, not the bare face name of the list.
    std::string file;
    int size = 0;
    bool shadow = false;
    int line = 0;
};

// One character as FreeType renders it.
struct TRendered
{
    char16_t code = 0;
    // False for a code the face lacks or a control code: a blank entry.
    bool drawn = false;
    // Both stay zero for a glyph without ink, such as the space, which still counts as drawn and
    // still has its advance.
    int width = 0;
    int height = 0;
    // The bitmap's top left from the pen on the baseline (top counts up).
    int left = 0;
    int top = 0;
    float advance = 0.0f;
    // One byte for each pixel, row after row with no padding, so pixel (x, y) is at y * width + x.
    std::vector<uint8_t> coverage;
};

// "U+00E9".
std::string CodeText(char16_t code)
{
    // A 16-bit code takes at most four hexadecimal digits, so the text needs 7 bytes with its
    // terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "U+%04X", static_cast<unsigned>(code));
    return text;
}

// Tries the folders in order and gives the first readable file. An empty string means that none
// has the face; both callers turn it into an error.
std::string FaceFile(const std::string& face)
{
    for (const char* folder : FaceFolders)
    {
        const std::string path = std::string(folder) + "/" + face;
        if (access(path.c_str(), R_OK) == 0)
            return path;
    }
    return "";
}

// Stops at the first bad line. Fonts parsed before it stay in the vector, so the result is of use
// only when this returns true.
bool ParseFonts(const std::string& path, std::vector<TFontSource>& fonts, TContentError& error)
{
    std::vector<TContentNamedLine> lines;
    if (!ReadNamedContentLines(path, "font", lines, error))
        return false;
    for (const TContentNamedLine& line : lines)
    {
        const std::vector<std::string>& words = line.words;
        // A fifth word other than 'shadow' leaves this false, and the count of 5 then fails the
        // test below.
        const bool shadow = words.size() == 5 && words[4] == "shadow";
        if (words.size() != 4 && !shadow)
            return FailContent(error, path, line.number, "a line is 'font NAME FACE SIZE [shadow]'");
        // strtol sets errno on overflow but does not clear it on success, so an older error would
        // otherwise count against a good number.
        errno = 0;
        char* end = nullptr;
        const long size = std::strtol(words[3].c_str(), &end, 10);
        // The end pointer refuses trailing characters ('18px') and words without digits; an empty
        // word reads as 0 and fails the lower limit.
        if (*end != 0 || errno != 0 || size < MinSize || size > MaxSize)
            return FailContent(error, path, line.number, "a font's size runs from 6 to 64 pixels");
        const std::string file = FaceFile(words[2]);
        if (file.empty())
            return FailContent(error, path, line.number,
                               "font face '" + words[2] + "' is not installed (Debian package fonts-dejavu-core)");
        fonts.push_back({words[1], file, static_cast<int>(size), shadow, line.number});
    }
    return true;
}

// FreeType's library for one build.
class TFreeType
{
public:
    // FT_Init_FreeType returns 0 on success. The flag keeps the destructor from releasing a
    // library that was not made.
    TFreeType() { started = FT_Init_FreeType(&library) == 0; }
    ~TFreeType()
    {
        if (started)
            FT_Done_FreeType(library);
    }
    // A copy would release the same library a second time.
    TFreeType(const TFreeType&) = delete;
    TFreeType& operator=(const TFreeType&) = delete;

    FT_Library library = nullptr;
    bool started = false;
};

// The face at the size; null when it does not load.
class TFace
{
public:
    // Face index 0 is the first face in the file, and a width of 0 means the same as the height. A
    // face that refuses the size is dropped again, so a non-null face has its size set and Render
    // and the metrics can rely on that.
    TFace(FT_Library library, const TFontSource& source)
    {
        if (FT_New_Face(library, source.file.c_str(), 0, &face) != 0)
            face = nullptr;
        else if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(source.size)) != 0)
            Drop();
    }
    ~TFace() { Drop(); }
    TFace(const TFace&) = delete;
    TFace& operator=(const TFace&) = delete;

    // Clearing the pointer makes a second call harmless: the destructor calls this again after the
    // constructor has dropped a face.
    void Drop()
    {
        if (face)
            FT_Done_Face(face);
        face = nullptr;
    }

    // FreeType renders into the face's single glyph slot, which the next load overwrites, so the
    // coverage is copied out before returning. The face must not be null.
    TRendered Render(char16_t code) const
    {
        TRendered rendered;
        rendered.code = code;
        // The codes 127-159 get index 0 without asking the face. Index 0 is the face's
        // missing-glyph picture, which must not be drawn as if it were the character.
        const FT_UInt index = code < 127 || code > 159 ? FT_Get_Char_Index(face, code) : 0;
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
            return rendered;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        rendered.drawn = true;
        // FreeType counts the advance in 64ths of a pixel: 640 gives 10.0.
        rendered.advance = static_cast<float>(slot->advance.x) / 64.0f;
        // The space ends here, with drawn true and its advance set but no pixels.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
            return rendered;
        rendered.width = static_cast<int>(bitmap.width);
        rendered.height = static_cast<int>(bitmap.rows);
        rendered.left = slot->bitmap_left;
        rendered.top = slot->bitmap_top;
        rendered.coverage.resize(static_cast<size_t>(rendered.width * rendered.height));
        // Copied row by row because a FreeType row can be padded: the pitch is the distance
        // between rows, the width is what holds coverage.
        for (int y = 0; y < rendered.height; ++y)
            std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch, rendered.width,
                        rendered.coverage.begin() + static_cast<ptrdiff_t>(y) * rendered.width);
        return rendered;
    }

    // Pixels above and below the baseline the face's lines take.
    int Ascender() const { return static_cast<int>((face->size->metrics.ascender + 63) >> 6); }
    // The metrics are in 64ths of a pixel and adding 63 rounds up. FreeType's descender is
    // negative, hence the sign: -300 gives (300 + 63) >> 6 = 5 rows.
    int Descender() const { return static_cast<int>((-face->size->metrics.descender + 63) >> 6); }

    FT_Face face = nullptr;
};

// The cell grid of one font: every glyph's cell has one size.
struct TGrid
{
    int cellWidth = 0;
    int cellHeight = 0;
    // The cell's column of the pen and row of the baseline.
    int penColumn = 0;
    // The pen point is the same in every cell, so one pair of offsets places every glyph of the
    // font.
    int baselineRow = 0;
    int columns = 0;
    int width = 0;
    int height = 0;
};

// Lays all glyphs over one common pen point and takes the box around them as the cell, then
// arranges the cells in a nearly square grid. False when a side passes MaxAtlasSide; the grid is
// filled in either way.
bool PlanGrid(const std::vector<TRendered>& glyphs, int ascender, int descender, int shadow, TGrid& grid)
{
    // The starting values keep the cell at least one pixel wide and as tall as the face's line
    // even if no glyph has ink, so the division by cellWidth below cannot be by zero.
    int minLeft = 0, maxRight = 1, maxTop = ascender, maxBottom = descender;
    for (const TRendered& glyph : glyphs)
    {
        if (glyph.width == 0)
            continue;
        minLeft = std::min(minLeft, glyph.left);
        maxRight = std::max(maxRight, glyph.left + glyph.width);
        maxTop = std::max(maxTop, glyph.top);
        // Top counts up from the baseline, so the rest of the height lies below it: 14 rows with a
        // top of 10 reach 4 rows down.
        maxBottom = std::max(maxBottom, glyph.height - glyph.top);
    }
    // A glyph reaching left of the pen pushes the pen column right: a minLeft of -2 gives column
    // 3.
    grid.penColumn = Margin - minLeft;
    grid.baselineRow = Margin + maxTop;
    // The shadow's extra pixels go on the right and bottom, where the moved copy needs them. With
    // minLeft -1, maxRight 17 and a shadow of 2 the width is 1 + 17 + 1 + 1 + 2 = 22.
    grid.cellWidth = Margin + maxRight - minLeft + Margin + shadow;
    grid.cellHeight = Margin + maxTop + maxBottom + Margin + shadow;
    // About square: as many columns as the cells' rows are tall.
    const int cells = static_cast<int>(glyphs.size());
    // Setting columns * cellWidth equal to cells / columns * cellHeight and solving for the
    // columns gives this root. The 224 direct codes in cells of 20 x 24 give sqrt(268.8), rounded
    // up to 17 columns.
    grid.columns = static_cast<int>(
        std::ceil(std::sqrt(static_cast<double>(cells) * grid.cellHeight / grid.cellWidth)));
    grid.columns = std::max(1, std::min(grid.columns, cells));
    grid.width = grid.columns * grid.cellWidth;
    // The division rounds the row count up and must come before the multiplication. 224 cells in
    // 17 columns take 240 / 17 = 14 rows, so cells of 20 x 24 make a texture of 340 x 336.
    grid.height = (cells + grid.columns - 1) / grid.columns * grid.cellHeight;
    return grid.width <= MaxAtlasSide && grid.height <= MaxAtlasSide;
}

// Paints the glyph's coverage into its cell, moved by offset, as the colour
// with the coverage as alpha.
void Paint(const TRendered& glyph, const TGrid& grid, int cell, int offset, uint32_t colour, TPicture& picture)
{
    // The cell number splits into column and row: with 17 columns, cell 20 is column 3 of row 1.
    // The glyph's top is subtracted below because it counts up while picture rows count down.
    const int x0 = (cell % grid.columns) * grid.cellWidth + grid.penColumn + glyph.left + offset;
    const int y0 = (cell / grid.columns) * grid.cellHeight + grid.baselineRow - glyph.top + offset;
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
        {
            // The colour's top byte must be zero, since the coverage is merged in with an OR:
            // coverage 0x80 on white gives 0x80FFFFFF. Texels are overwritten, not blended, which
            // works because each cell receives one glyph in each picture.
            const uint32_t alpha = glyph.coverage[static_cast<size_t>(y * glyph.width + x)];
            picture.pixels[static_cast<size_t>((y0 + y) * picture.width + x0 + x)] = alpha << 24 | colour;
        }
}

TPicture BlankPicture(const std::string& name, const TGrid& grid, uint32_t colour)
{
    TPicture picture;
    picture.name = name;
    picture.width = grid.width;
    picture.height = grid.height;
    // Transparent texels keep the layer's colour, so that filtering at a
    // glyph's edge blends no other colour in.
    picture.pixels.assign(static_cast<size_t>(grid.width * grid.height), colour);
    return picture;
}

// Every check comes before the first texture or byte is added, so a refused font leaves nothing of
// itself in the repository.
bool BuildFont(const std::string& path, const TFontSource& source, const TFreeType& freeType,
               const std::vector<char16_t>& codes, RepositoryBuilder& repository, TTextureFont& font,
               std::vector<std::string>& layers, TContentError& error)
{
    const TFace face(freeType.library, source);
    if (!face.face)
        return FailContent(error, path, source.line, "font face '" + source.file + "' does not load");
    std::vector<TRendered> glyphs;
    for (char16_t code : codes)
    {
        glyphs.push_back(face.Render(code));
        // A direct code must keep its place in the list even when the face lacks it; a later code
        // is there because a text uses it, so a blank would lose a character.
        if (code > LastDirectCode && !glyphs.back().drawn)
            return FailContent(error, path, source.line,
                               "font '" + source.name + "' has no glyph for " + CodeText(code) +
                                   ", which the texts use");
    }
    const int shadow = source.shadow ? FontShadowOffset : 0;
    TGrid grid;
    if (!PlanGrid(glyphs, face.Ascender(), face.Descender(), shadow, grid))
        return FailContent(error, path, source.line, "font '" + source.name + "' does not fit a 1024 x 1024 texture");

    // The alpha byte is zero in both: Paint merges the coverage into it, and BlankPicture uses the
    // value as the transparent background.
    constexpr uint32_t White = 0x00FFFFFFu, Black = 0x00000000u;
    TPicture fill = BlankPicture("font." + source.name + ".fill", grid, White);
    TPicture under = BlankPicture("font." + source.name + ".shadow", grid, Black);
    std::vector<TTextureGlyph> table;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const TRendered& glyph = glyphs[i];
        const int cell = static_cast<int>(i);
        Paint(glyph, grid, cell, 0, White, fill);
        if (source.shadow)
            Paint(glyph, grid, cell, shadow, Black, under);
        // The table's texture coordinates span the whole cell, margins included, so every quad of
        // the font has the same size. A 20-texel cell in column 3 of a 340-texel texture runs from
        // 60/340 to 80/340.
        const float x = static_cast<float>((cell % grid.columns) * grid.cellWidth);
        const float y = static_cast<float>((cell / grid.columns) * grid.cellHeight);
        // The quad's left lies the pen column before the pen; the first
        // advance part takes that back, the second is the face's advance.
        table.push_back(TTextureGlyph{glyph.code, 0, x / static_cast<float>(grid.width),
                                      y / static_cast<float>(grid.height),
                                      (x + static_cast<float>(grid.cellWidth)) / static_cast<float>(grid.width),
                                      (y + static_cast<float>(grid.cellHeight)) / static_cast<float>(grid.height),
                                      static_cast<float>(-grid.penColumn), static_cast<float>(grid.penColumn),
                                      glyph.advance});
    }

    if (source.shadow)
    {
        AddPictureTexture(under, repository);
        layers.push_back(under.name);
    }
    AddPictureTexture(fill, repository);
    layers.push_back(fill.name);

    const std::vector<uint8_t> bytes = WriteTextureGlyphTable(table);
    font.name = TName(source.name.c_str(), 1);
    // The repository's id, the offset and the size together say where the table's bytes lie.
    font.repositoryId = repository.header.id;
    font.offset = repository.AddBytes(bytes);
    font.size = static_cast<uint32_t>(bytes.size());
    font.glyphCount = static_cast<int32_t>(table.size());
    // The nominal size is the line height, not the cell height, so a cell may be taller than the
    // line it is drawn in.
    font.lineHeight = source.size;
    // The baseline lies in the line as the face's ascender and descender
    // share it; the cell's top lies that far above its own baseline row.
    const int ascender = face.Ascender(), descender = face.Descender();
    // Scales the ascender's share to the nominal line height: size 20 with ascender 19 and
    // descender 5 gives 20 * 19 / 24 = 15.8, rounded to 16. The lower limit of 1 avoids a division
    // by zero.
    const int lineBaseline = static_cast<int>(std::lround(static_cast<double>(source.size) * ascender /
                                                          std::max(1, ascender + descender)));
    // With a baseline row of 20 and a line baseline of 16 this is 4: the cell's top lies 4 pixels
    // above the line's top.
    font.baseline = static_cast<float>(grid.baselineRow - lineBaseline);
    font.cellWidth = static_cast<float>(grid.cellWidth);
    font.cellHeight = static_cast<float>(grid.cellHeight);
    return true;
}

} // namespace

// Defaulted here and not in the header, where TTextureFont is only declared: deleting the
// unique_ptr's array needs the complete class.
TFontContent::TFontContent() = default;
TFontContent::TFontContent(TFontContent&&) noexcept = default;
TFontContent& TFontContent::operator=(TFontContent&&) noexcept = default;
TFontContent::~TFontContent() = default;

// The font manager gets the array only after every font is built. On failure it is left as it was,
// while content and the repository may hold the fonts finished so far.
bool BuildFonts(const std::string& path, const std::set<char16_t>& characters, RepositoryBuilder& repository,
                TFontContent& content, TContentError& error)
{
    std::vector<TFontSource> sources;
    if (!ParseFonts(path, sources, error))
        return false;
    if (!g_TextureFontManager || !g_TextureManager)
        return FailContent(error, path, 0, "the program has no texture-font or texture manager");
    // One library serves all fonts; each face is local to BuildFont and so is released before it.
    const TFreeType freeType;
    if (!freeType.started)
        return FailContent(error, path, 0, "FreeType does not start");

    // The set iterates in ascending order and adds only codes above 255, so the whole list, and
    // with it each glyph table, ascends by code without duplicates.
    std::vector<char16_t> codes;
    for (int code = FirstCode; code <= LastDirectCode; ++code)
        codes.push_back(static_cast<char16_t>(code));
    // Line breaks are no glyphs; surrogates draw nothing on their own.
    for (char16_t code : characters)
        if (code > LastDirectCode && (code < 0xD800 || code > 0xDFFF))
            codes.push_back(code);

    // Sized once before the loop, because BuildFont writes straight into its elements.
    content.count = static_cast<int>(sources.size());
    content.fonts = ZeroedArray<TTextureFont>(sources.size());
    content.layers.assign(sources.size(), {});
    for (size_t i = 0; i < sources.size(); ++i)
        if (!BuildFont(path, sources[i], freeType, codes, repository, content.fonts[i], content.layers[i], error))
            return false;
    g_TextureFontManager->SetArray(TTextureFont::TypeId, content.count ? content.fonts.get() : nullptr,
                                   content.count);
    return true;
}

std::vector<TResource*> LinkFontLayers(TFontContent& content)
{
    std::vector<TResource*> linked;
    for (int i = 0; i < content.count; ++i)
    {
        // Each font comes directly before its own layers in the result.
        linked.push_back(&content.fonts[i]);
        for (const std::string& layer : content.layers[static_cast<size_t>(i)])
        {
            TTexture* texture = g_TextureManager->FindTexture(TName(layer.c_str()));
            TResource::AddDependency(&content.fonts[i], texture);
            linked.push_back(texture);
        }
    }
    return linked;
}

// Works in two passes: the first renders and measures the whole text, so a missing character fails
// before a pixel changes and the width is known for the alignment. An empty text paints nothing
// and succeeds.
bool PaintPictureText(TPicture& picture, float x, int baseline, int align, const std::string& faceName, int size,
                      uint32_t colour, const std::u16string& text, std::string& failure)
{
    TFontSource source;
    source.file = FaceFile(faceName);
    source.size = size;
    if (source.file.empty())
    {
        failure = "font face '" + faceName + "' is not installed (Debian package fonts-dejavu-core)";
        return false;
    }
    // Declared before the face so that it is destroyed after it; a face must be released while its
    // library still exists.
    const TFreeType freeType;
    const TFace face(freeType.library, source);
    if (!freeType.started || !face.face)
    {
        failure = "font face '" + faceName + "' does not load";
        return false;
    }
    std::vector<TRendered> glyphs;
    float width = 0.0f;
    for (char16_t code : text)
    {
        glyphs.push_back(face.Render(code));
        // Stricter than BuildFont: a missing character is an error at any code, and so is a
        // control code such as 127.
        if (!glyphs.back().drawn)
        {
            failure = "font face '" + faceName + "' has no glyph for " + CodeText(code);
            return false;
        }
        width += glyphs.back().advance;
    }
    // With x 100 and a width of 50 the pen starts at 75 for align 1, at 50 for align 2 and at 100
    // for any other value.
    float pen = align == 1 ? x - width / 2.0f : align == 2 ? x - width : x;
    for (const TRendered& glyph : glyphs)
    {
        // The pen itself stays fractional and is rounded anew for each glyph, so rounding errors
        // do not add up along the line.
        const int left = static_cast<int>(std::lround(pen)) + glyph.left, top = baseline - glyph.top;
        for (int y = 0; y < glyph.height; ++y)
            for (int column = 0; column < glyph.width; ++column)
                BlendPixel(picture, left + column, top + y, colour,
                           glyph.coverage[static_cast<size_t>(y * glyph.width + column)]);
        pen += glyph.advance;
    }
    return true;
}
