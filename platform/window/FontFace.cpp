/*
 * Opens faces by name and pixel size and measures text with them. A name picks one of two
 * families, FileOf finds its file, and Open loads it, works out the em size and fills in the
 * metrics, or hands out a face still in use. Two kinds of lock are at work: Lock() covers the
 * library, the file lookup and the table of shared faces, while a face's own glyphLock covers its
 * glyph lookups and rendering. Width goes through Advance, which renders a glyph the first time it
 * is measured.
 */
#include "platform/window/FontFace.h"

#include "core/system/TSystemLog.h"
#include "core/system/WideText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#ifdef QUELLARY_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <cstring>
#include <map>
#include <set>
#include <strings.h>
#include <unistd.h>

namespace {

constexpr int DefaultHeight = 16;
// Sizes are held to what a glyph texture can take.
constexpr int MaxPixels = 2048;

struct TFamily
{
    const char* name;
    // Debian's places for the regular face, newest package first.
    const char* paths[2];
};

const TFamily LiberationSans = {"Liberation Sans",
                                {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                 "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}};
const TFamily DejaVuSans = {"DejaVu Sans",
                            {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/dejavu/DejaVuSans.ttf"}};

const TFamily& FamilyFor(const char* faceName)
{
    return strcasecmp(faceName, "Arial") == 0 ? LiberationSans : DejaVuSans;
}

// FreeType's library and the shared faces; FreeType calls that make or drop
// faces run under this lock. The library lives until the process ends.
std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

// Callers hold Lock(), which guards these statics too. A failed start is remembered, so it is
// logged once and gives null from then on.
FT_Library Library()
{
    static FT_Library library = nullptr;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        if (FT_Init_FreeType(&library) != 0)
        {
            LOG_ERROR("TFontFace::Open(): error: ", "FreeType does not start");
            library = nullptr;
        }
    }
    return library;
}

const TFamily* const Families[] = {&LiberationSans, &DejaVuSans};

#ifdef QUELLARY_HAVE_FONTCONFIG
// The file fontconfig names for the family, when its match is that family.
std::string MatchWithFontconfig(FcConfig* config, const TFamily& family)
{
    std::string found;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.name));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>("Regular"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    // FcFontMatch settles for the nearest font when the family is not installed, so the name is
    // compared before the file is accepted.
    if (match)
    {
        FcChar8* matchedFamily = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            strcasecmp(reinterpret_cast<const char*>(matchedFamily), family.name) == 0)
            found = reinterpret_cast<const char*>(file);
        // The strings belong to the match, so the path is copied into found before this.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}
#endif

// The files of both families, looked up once: through fontconfig (whose
// configuration goes again afterwards), else at Debian's paths.
const std::string& FileOf(const TFamily& family)
{
    static std::map<const TFamily*, std::string> files;
    if (files.empty())
    {
#ifdef QUELLARY_HAVE_FONTCONFIG
        if (FcConfig* config = FcInitLoadConfigAndFonts())
        {
            for (const TFamily* each : Families)
            {
                std::string matched = MatchWithFontconfig(config, *each);
                if (!matched.empty() && access(matched.c_str(), R_OK) == 0)
                    files[each] = matched;
            }
            FcConfigDestroy(config);
        }
#endif
        // Indexing files here makes an entry for each family even when nothing is found, so the
        // map is no longer empty and the search is not repeated.
        for (const TFamily* each : Families)
            for (const char* path : each->paths)
                if (files[each].empty() && access(path, R_OK) == 0)
                    files[each] = path;
    }
    return files[&family];
}

int Held(int64_t pixels)
{
    return static_cast<int>(pixels < 1 ? 1 : (pixels > MaxPixels ? MaxPixels : pixels));
}

// The em height in pixels for a GDI height: a negative height is the em
// height, a positive one the cell's (the face is needed to convert it).
int EmPixels(FT_Face face, int height)
{
    // Widened before negating, as the lowest int has no positive counterpart.
    if (height < 0)
        return Held(-static_cast<int64_t>(height));
    if (height == 0)
        height = DefaultHeight;
    const int64_t cell = face->ascender - face->descender;
    if (cell <= 0)
        return Held(height);
    // Converts cell height to em height, rounded to nearest: with 2048 units per em and a cell of
    // 2288, a height of 16 gives (32768 + 1144) / 2288 = 14.
    return Held((height * static_cast<int64_t>(face->units_per_EM) + cell / 2) / cell);
}

} // namespace

std::u16string __FontText(const char* text, int length)
{
    if (!text)
        return {};
    if (length < 0)
        length = static_cast<int>(strlen(text));
    // The extra unit leaves room for a terminator and is cut off again below.
    std::u16string wide(static_cast<size_t>(length) + 1, u'\0');
    if (__ToWide(wide.data(), length + 1, text, length) != 0)
        return {};
    wide.resize(static_cast<size_t>(length));
    return wide;
}

std::string TFontFace::FileFor(const char* faceName)
{
    std::lock_guard<std::mutex> guard(Lock());
    return FileOf(FamilyFor(faceName ? faceName : ""));
}

std::shared_ptr<TFontFace> TFontFace::Open(const char* faceName, int height)
{
    if (!faceName)
        faceName = "";
    std::lock_guard<std::mutex> guard(Lock());
    const TFamily& family = FamilyFor(faceName);
    static std::set<std::string> reported;
    // Each spelling of a name is reported once.
    if (strcasecmp(faceName, family.name) != 0 && reported.insert(faceName).second)
        LOG_PRINT("TFontFace::Open(): ", "face '%s' is drawn with %s", faceName, family.name);
    const std::string& file = FileOf(family);
    FT_Library library = Library();
    if (file.empty() || !library)
    {
        LOG_ERROR("TFontFace::Open(): error: ", "no font file for %s (face '%s')", family.name, faceName);
        return nullptr;
    }
    // Faces of one file and size are shared.
    static std::map<std::pair<std::string, int>, std::weak_ptr<TFontFace>> shared;
    // A negative height gives the em size without the face, so the null is never read here and a
    // hit saves loading the file.
    if (height < 0)
        if (std::shared_ptr<TFontFace> existing = shared[std::make_pair(file, EmPixels(nullptr, height))].lock())
            return existing;
    std::unique_ptr<TFreeTypeFace> loaded = TFreeTypeFace::Open(library, file.c_str());
    if (!loaded)
    {
        LOG_ERROR("TFontFace::Open(): error: ", "cannot load '%s'", file.c_str());
        return nullptr;
    }
    FT_Face ftFace = loaded->Face();
    const int em = EmPixels(ftFace, height);
    const auto key = std::make_pair(file, em);
    // A cell height is known as an em size only now, so the table is asked again. On a hit the
    // spare face is dropped before the guard, declared earlier, lets go of the lock.
    if (std::shared_ptr<TFontFace> existing = shared[key].lock())
        return existing;
    if (FT_Set_Pixel_Sizes(ftFace, 0, static_cast<FT_UInt>(em)) != 0)
    {
        LOG_ERROR("TFontFace::Open(): error: ", "'%s' has no size %d", file.c_str(), em);
        return nullptr;
    }
    std::shared_ptr<TFontFace> made(new TFontFace());
    made->file = file;
    made->pixelSize = em;
    const FT_Size_Metrics& metrics = ftFace->size->metrics;
    // Both are in 1/64 pixel and rounded up: an ascender of 912 (14.25 pixels) gives 15.
    made->ascent = static_cast<int>((metrics.ascender + 63) >> 6);
    made->descent = static_cast<int>((-metrics.descender + 63) >> 6);
    made->face = std::move(loaded);
    // Held weakly, so the table does not keep a face alive after its last user.
    shared[key] = made;
    return made;
}

TFontFace::~TFontFace()
{
    std::lock_guard<std::mutex> guard(Lock());
    // The face is reset in the body because members are destroyed after the guard is gone, and
    // FT_Done_Face must run under the lock. The mutex is not recursive, so a thread holding it
    // must not drop the last reference.
    face.reset();
}

unsigned TFontFace::GlyphIndex(char32_t character)
{
    std::lock_guard<std::mutex> guard(glyphLock);
    return face->GlyphIndex(character);
}

unsigned TFontFace::GlyphCount() const
{
    return face->GlyphCount();
}

// The reference outlives the lock because kept glyphs are neither changed nor removed.
const TFontFace::TGlyph& TFontFace::GlyphAt(unsigned index)
{
    std::lock_guard<std::mutex> guard(glyphLock);
    return face->GlyphAt(index);
}

int TFontFace::Width(const char16_t* text, int length)
{
    if (!text)
        return 0;
    int width = 0;
    // Each UTF-16 unit is measured by itself, so a surrogate pair counts as two characters.
    for (int i = 0; length < 0 ? text[i] != 0 : i < length; ++i)
        width += Advance(text[i]);
    return width;
}

int TFontFace::Width(const char* text, int length)
{
    const std::u16string wide = __FontText(text, length);
    return Width(wide.data(), static_cast<int>(wide.size()));
}
