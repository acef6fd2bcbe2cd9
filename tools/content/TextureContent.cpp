/*
 * Turns a text description of pictures into the program's textures. ParsePictures reads it line by
 * line: a texture line opens a picture, and the paint lines after it draw on that picture in the
 * order written. BuildPictureTextures makes a texture of each parsed picture and puts its pixels
 * into the repository. BuildTextures also registers texture names as user ids, which
 * FindTextureHandle looks up. The first error ends the work and is reported with its path and,
 * where there is one, its line.
 */
#include "tools/content/TextureContent.h"

#include "core/cluster/TCluster.h"
#include "core/system/SystemServices.h"

#include "directx/render/materials/TDxTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/system/commands/TCommandManager.h"

#include "tools/content/FontContent.h"
#include "tools/content/LanguageContent.h"
#include "tools/content/PicturePaint.h"
#include "tools/content/ContentLines.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr int MaxSide = 1024;
// Larger pictures carry their smaller levels, so that the engine's level
// skip can fit them to a device with a smaller maximum texture size.
constexpr int MaxMipmappedSide = 2048;
// The engine's format number of A8R8G8B8.
constexpr int FormatA8R8G8B8 = 0x102;

// The whole text has to be the number, so "12px" fails at the 'p'. Both limits are included, and
// "nan" fails because its comparisons are false. The value may be written even when the result is
// false.
bool Number(const std::string& text, float low, float high, float& value)
{
    errno = 0;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && *end == 0 && errno == 0 && value >= low && value <= high;
}

bool Colour(const std::string& text, uint32_t& value)
{
    // Ten characters are the prefix and eight digits, so the alpha cannot be left out: "0xFF8000"
    // is refused, "0xFFFF8000" is taken.
    if (text.size() != 10 || text.compare(0, 2, "0x") != 0)
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str() + 2, &end, 16);
    value = static_cast<uint32_t>(parsed);
    return *end == 0 && errno == 0;
}

// One paint line of a picture: its words, where its errors go.
class TPaintLine
{
public:
    // Keeps references only, so a line object must not outlive the words and the picture it was
    // made with. ParsePictures makes a new one for each paint line.
    TPaintLine(const std::string& path, int number, const std::vector<std::string>& words, TPicture& picture,
               TContentError& error)
        : path(path), number(number), words(words), picture(picture), error(error)
    {
    }

    // Hands on FailContent's result, so a paint function can report and return in one statement.
    bool Fail(const std::string& text) { return FailContent(error, path, number, text); }

    // words[at..at + 3] as a rectangle inside the picture, not empty.
    bool Rect(size_t at, TPaintRect& rect)
    {
        long left = 0, top = 0, right = 0, bottom = 0;
        // Right and bottom are exclusive and are checked against the left and top already read. On
        // a texture 8 wide, 0 to 8 covers the full width and 7 to 8 the last column, while 8 is
        // refused as a left edge.
        if (!ContentWhole(words[at], 0, picture.width - 1, left) || !ContentWhole(words[at + 1], 0, picture.height - 1, top) ||
            !ContentWhole(words[at + 2], left + 1, picture.width, right) ||
            !ContentWhole(words[at + 3], top + 1, picture.height, bottom))
            return Fail("a " + words[0] + " lies inside its texture and is not empty");
        rect = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
        return true;
    }
    bool Colour(size_t at, uint32_t& colour)
    {
        // The leading :: picks the free function; the bare name would find this member instead.
        return ::Colour(words[at], colour) || Fail("a " + words[0] + "'s colour is 0xAARRGGBB");
    }
    // x, y pairs from words[at] on, each on the picture.
    bool Points(size_t at, int count, float* values)
    {
        // Even places are x and are held to the width, odd ones are y and held to the height, with
        // the far edge allowed. Three points fill six values, so the array must hold twice the
        // count.
        for (int k = 0; k < 2 * count; ++k)
            if (!Number(words[at + k], 0.0f, static_cast<float>(k % 2 ? picture.height : picture.width),
                        values[k]))
                return Fail("a " + words[0] + "'s points lie on its texture");
        return true;
    }

    const std::string& path;
    const int number;
    const std::vector<std::string>& words;
    TPicture& picture;
    TContentError& error;
};

bool PaintRect(TPaintLine& line)
{
    TPaintRect rect{};
    uint32_t colour = 0;
    if (!line.Rect(1, rect) || !line.Colour(5, colour))
        return false;
    FillPicture(line.picture, rect, colour);
    return true;
}

bool PaintGradientLine(TPaintLine& line)
{
    TPaintRect rect{};
    uint32_t first = 0, second = 0;
    if (!line.Rect(1, rect) || !line.Colour(5, first) || !line.Colour(6, second))
        return false;
    // The table lets an eighth word through whatever it is, so it is checked here. After this, the
    // word count alone tells the direction.
    if (line.words.size() == 8 && line.words[7] != "across")
        return line.Fail("a gradient runs down, or 'across'");
    FillGradient(line.picture, rect, first, second, line.words.size() == 8);
    return true;
}

bool PaintBorderLine(TPaintLine& line)
{
    TPaintRect rect{};
    long width = 0;
    uint32_t colour = 0;
    if (!line.Rect(1, rect))
        return false;
    if (!ContentWhole(line.words[5], 1, 64, width))
        return line.Fail("a border's width runs from 1 to 64");
    if (!line.Colour(6, colour))
        return false;
    PaintBorder(line.picture, rect, static_cast<int>(width), colour);
    return true;
}

bool PaintGrainLine(TPaintLine& line)
{
    TPaintRect rect{};
    long seed = 0, amount = 0;
    if (!line.Rect(1, rect))
        return false;
    // The seed's upper limit is the largest value that fits a 32-bit long.
    if (!ContentWhole(line.words[5], 0, 0x7FFFFFFF, seed) || !ContentWhole(line.words[6], 1, 128, amount))
        return line.Fail("a grain takes a seed (0 up) and an amount from 1 to 128");
    PaintGrain(line.picture, rect, static_cast<uint32_t>(seed), static_cast<int>(amount));
    return true;
}

bool PaintTriangleLine(TPaintLine& line)
{
    float corners[6] = {};
    uint32_t colour = 0;
    // Three points take words 1 to 6, which leaves the colour at 7.
    if (!line.Points(1, 3, corners) || !line.Colour(7, colour))
        return false;
    PaintTriangle(line.picture, corners, colour);
    return true;
}

bool PaintDiscLine(TPaintLine& line)
{
    float centre[2] = {}, radius = 0.0f;
    uint32_t colour = 0;
    if (!line.Points(1, 1, centre))
        return false;
    // The radius is bounded by the largest side a picture can have, not by this picture, so a disc
    // may reach past the edges. Only its centre has to lie on the texture.
    if (!Number(line.words[3], 0.5f, static_cast<float>(MaxMipmappedSide), radius))
        return line.Fail("a disc's radius is half a pixel or more");
    if (!line.Colour(4, colour))
        return false;
    PaintDisc(line.picture, centre[0], centre[1], radius, colour);
    return true;
}

// The text with "{game-version}" and "{engine-version}" replaced by the
// versions the programs built with the tool carry.
std::string WithVersions(std::string text)
{
    const std::pair<std::string, const char*> fields[] = {{"{game-version}", g_FileVersionText},
                                                          {"{engine-version}", TCommandManager::VersionText}};
    for (const auto& [field, value] : fields)
    {
        // The search goes on from the start of the inserted value, so the loop relies on a version
        // text not containing its own field.
        for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at))
            text.replace(at, field.size(), value);
    }
    return text;
}

// text X BASELINE SIZE FACE COLOUR ALIGN "TEXT"
bool PaintTextLine(TPaintLine& line)
{
    const std::vector<std::string>& words = line.words;
    float at[2] = {};
    long size = 0;
    uint32_t colour = 0;
    if (!line.Points(1, 1, at))
        return false;
    if (!ContentWhole(words[3], 4, 512, size))
        return line.Fail("a text's size runs from 4 to 512 pixels");
    if (!line.Colour(5, colour))
        return false;
    // An unknown word becomes -1, which the next test turns into an error.
    const int align = words[6] == "left" ? 0 : words[6] == "centre" ? 1 : words[6] == "right" ? 2 : -1;
    if (align < 0)
        return line.Fail("a text is aligned 'left', 'centre' or 'right'");
    std::u16string text;
    // The versions go in before the conversion, so the UTF-8 check covers them as well.
    if (!ContentUtf16(WithVersions(words[7]), text))
        return line.Fail("the text is no UTF-8");
    std::string failure;
    // The baseline is cut to a whole pixel, so 20.7 paints at 20, while x keeps its fraction.
    if (!PaintPictureText(line.picture, at[0], static_cast<int>(at[1]), align, words[4], static_cast<int>(size),
                          colour, text, failure))
        return line.Fail(failure);
    return true;
}

struct TPaintKind
{
    const char* word;
    // Words of the line, the kind's own included; a second count for an
    // optional last word (0: none).
    size_t words;
    // A zero here matches no line, because lines without words are skipped before the table is
    // searched.
    size_t longer;
    bool (*paint)(TPaintLine& line);
};

// The paint functions index their words without looking at the count, so each count must cover the
// highest index used: a disc reads up to words[4] and therefore asks for 5. Change a function and
// its row together.
const TPaintKind PaintKinds[] = {
    {"rect", 6, 0, PaintRect},           {"gradient", 7, 8, PaintGradientLine},
    {"border", 7, 0, PaintBorderLine},   {"grain", 7, 0, PaintGrainLine},
    {"triangle", 8, 0, PaintTriangleLine}, {"disc", 5, 0, PaintDiscLine},
    {"text", 8, 0, PaintTextLine},
};

bool StartPicture(const std::string& path, int number, const std::vector<std::string>& words,
                  std::vector<TPicture>& pictures, TContentError& error)
{
    const bool mipmaps = words.size() == 5 && words[4] == "mipmaps";
    const long most = mipmaps ? MaxMipmappedSide : MaxSide;
    long width = 0, height = 0;
    if (!ContentWhole(words[2], 1, most, width) || !ContentWhole(words[3], 1, most, height))
        return FailContent(error, path, number,
                           "a texture's width and height run from 1 to 1024 (to 2048 with mipmaps)");
    // Compares with the pictures of this text only; BuildPictureTextures asks the texture manager
    // about the others.
    for (const TPicture& picture : pictures)
        if (picture.name == words[1])
            return FailContent(error, path, number, "texture '" + words[1] + "' is made twice");
    TPicture picture;
    picture.name = words[1];
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.mipmaps = mipmaps;
    // The picture starts out as transparent black, so what no paint line touches has zero alpha.
    // The largest product, 2048 by 2048, is 4,194,304 and fits a long.
    picture.pixels.assign(static_cast<size_t>(width * height), 0u);
    // Kept so that an error found after parsing can still name the texture's line.
    picture.line = number;
    pictures.push_back(std::move(picture));
    return true;
}

} // namespace

bool ParsePictures(const std::string& path, const std::string& text, std::vector<TPicture>& pictures,
                   TContentError& error)
{
    size_t start = 0;
    std::vector<std::string> words;
    for (int number = 1; start <= text.size(); ++number)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const bool closed = QuotedContentWords(text.substr(start, end - start), words);
        // Stepping past the newline ends the loop after the last line: without a newline, end is
        // the text's size and start goes beyond it. A text that ends in a newline gives one more,
        // empty line, which is skipped.
        start = end + 1;
        if (!closed)
            return FailContent(error, path, number, "a quoted text has no closing quote");
        if (words.empty())
            continue;
        // A texture line with the wrong number of words is not caught here and ends in the general
        // error below.
        if (words[0] == "texture" && (words.size() == 4 || (words.size() == 5 && words[4] == "mipmaps")))
        {
            if (!StartPicture(path, number, words, pictures, error))
                return false;
            continue;
        }
        const TPaintKind* kind = nullptr;
        for (const TPaintKind& each : PaintKinds)
            if (words[0] == each.word && (words.size() == each.words || words.size() == each.longer))
                kind = &each;
        if (!kind)
            return FailContent(error, path, number,
                               "a line is 'texture NAME WIDTH HEIGHT [mipmaps]' or one of 'rect L T R B COLOUR', "
                               "'gradient L T R B COLOUR COLOUR [across]', 'border L T R B WIDTH COLOUR', "
                               "'grain L T R B SEED AMOUNT', 'triangle X Y X Y X Y COLOUR', 'disc X Y RADIUS "
                               "COLOUR', 'text X BASELINE SIZE FACE COLOUR ALIGN \"TEXT\"'");
        if (pictures.empty())
            return FailContent(error, path, number, "a " + words[0] + " line needs a texture before it");
        // Paint goes to the picture opened last. The reference holds during the line because
        // pictures are only added by texture lines.
        TPaintLine line(path, number, words, pictures.back(), error);
        if (!kind->paint(line))
            return false;
    }
    return true;
}

// Appends the pixels' words, low byte first. A copy on a little-endian
// machine: the byte-at-a-time loop was a large share of a sanitized level
// build.
void AppendPictureBytes(std::vector<uint8_t>& to, const TPicture& picture)
{
    // Both branches give the same bytes: 0xFF102030 is stored as 30 20 10 FF.
    if constexpr (std::endian::native == std::endian::little)
        AppendBytes(to, picture.pixels.data(), picture.pixels.size() * 4);
    else
        for (uint32_t pixel : picture.pixels)
            for (int shift = 0; shift < 32; shift += 8)
                to.push_back(static_cast<uint8_t>(pixel >> shift));
}

TTexture* AddPictureTexture(const TPicture& picture, RepositoryBuilder& repository)
{
    // Without mipmaps the picture itself is the single level, so the code below has one path for
    // both cases.
    const std::vector<TPicture> levels = picture.mipmaps ? PictureLevels(picture) : std::vector<TPicture>{picture};
    const int count = static_cast<int>(levels.size());
    auto* texture = static_cast<TDxTexture*>(g_TextureManager->CreateTextureSized(
        TName(picture.name.c_str(), 1), picture.width, picture.height, 1, count, TTexture::Type2D, FormatA8R8G8B8,
        0));
    // The levels lie one after the other in one resource; the table holds
    // each one's place in it.
    std::vector<uint8_t> bytes;
    size_t total = 0;
    for (const TPicture& level : levels)
        total += level.pixels.size() * 4;
    // The full size is known, so appending the levels does not reallocate the buffer again and
    // again.
    bytes.reserve(total);
    texture->levelCount = count;
    for (int i = 0; i < count; ++i)
    {
        const size_t start = bytes.size();
        AppendPictureBytes(bytes, levels[static_cast<size_t>(i)]);
        // Offsets count from the start of this texture's resource, not of the repository. A first
        // level of 2048 by 2048 takes 16,777,216 bytes, so the second starts at that offset.
        texture->aLevel[i] = {static_cast<uint32_t>(start), static_cast<uint32_t>(bytes.size() - start)};
    }
    texture->repositoryId = repository.header.id;
    // Must come before the next statement, which moves the bytes away.
    texture->size = static_cast<uint32_t>(bytes.size());
    texture->offset = repository.AddBytes(std::move(bytes));
    return texture;
}

bool BuildPictureTextures(const std::string& path, RepositoryBuilder& repository, TContentError& error)
{
    std::string text;
    std::vector<TPicture> pictures;
    // The whole text is parsed before the first texture is made, so a mistake on any line leaves
    // the texture manager untouched.
    if (!ReadContentFile(path, text, error) || !ParsePictures(path, text, pictures, error))
        return false;
    if (!g_TextureManager)
        return FailContent(error, path, 0, "the program has no texture manager");
    for (const TPicture& picture : pictures)
    {
        // Finds names that were in the manager before this text was read. Textures made earlier in
        // the loop stay there when it fails.
        if (g_TextureManager->FindTexture(TName(picture.name.c_str())))
            return FailContent(error, path, picture.line, "texture '" + picture.name + "' is made twice");
        AddPictureTexture(picture, repository);
    }
    return true;
}

bool BuildTextures(const std::string& path, RepositoryBuilder& repository, TContentError& error)
{
    // Success also means that there is a texture manager, which the loop below uses without
    // asking.
    if (!BuildPictureTextures(path, repository, error))
        return false;
    // Textures are found by their names as user ids (flares, skies); the
    // records are in place once every texture is made.
    for (int i = 0; g_Cluster && i < g_TextureManager->GetTextureCount(); ++i)
    {
        // Goes over all textures of the manager, not just those of this text. Without a cluster
        // the loop does not run and the result is still true.
        TTexture* texture = g_TextureManager->GetTexture(i);
        g_Cluster->AddUserId(texture->name, g_Cluster->GetHandle(texture));
    }
    return true;
}

TClusterHandle FindTextureHandle(const std::string& userId)
{
    if (!g_Cluster)
        return TClusterHandle();
    const TClusterHandle handle = g_Cluster->FindUserIdObject(TName(userId.c_str(), 1));
    // User ids are shared with other kinds of objects, sound data for one, so a name that is found
    // may not be a texture. A handle whose object the cluster cannot give is refused too, and the
    // caller gets a null handle in each case.
    if (handle.TypeId() != TTexture::TypeId || !g_Cluster->GetObject(handle))
        return TClusterHandle();
    return handle;
}
