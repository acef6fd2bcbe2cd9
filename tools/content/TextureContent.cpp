#include "tools/content/TextureContent.h"

#include "core/cluster/TCluster.h"

#include "directx/render/TDxTexture.h"
#include "engine/render/TTextureManager.h"

#include <cerrno>
#include <cstdlib>

namespace {

constexpr int MaxSide = 1024;
// The engine's format number of A8R8G8B8.
constexpr int FormatA8R8G8B8 = 0x102;

bool Whole(const std::string& text, long low, long high, long& value)
{
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == 0 && errno == 0 && value >= low && value <= high;
}

bool Colour(const std::string& text, uint32_t& value)
{
    if (text.size() != 10 || text.compare(0, 2, "0x") != 0)
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str() + 2, &end, 16);
    value = static_cast<uint32_t>(parsed);
    return *end == 0 && errno == 0;
}

} // namespace

bool ParsePictures(const std::string& path, const std::string& text, std::vector<TPicture>& pictures,
                   TContentError& error)
{
    for (TContentLines lines(text); lines.Next();)
    {
        const int number = lines.Number();
        const std::vector<std::string>& words = lines.Words();
        if (words[0] == "texture" && words.size() == 4)
        {
            long width = 0, height = 0;
            if (!Whole(words[2], 1, MaxSide, width) || !Whole(words[3], 1, MaxSide, height))
                return FailContent(error, path, number, "a texture's width and height run from 1 to 1024");
            for (const TPicture& picture : pictures)
                if (picture.name == words[1])
                    return FailContent(error, path, number, "texture '" + words[1] + "' is made twice");
            TPicture picture;
            picture.name = words[1];
            picture.width = static_cast<int>(width);
            picture.height = static_cast<int>(height);
            picture.pixels.assign(static_cast<size_t>(width * height), 0u);
            picture.line = number;
            pictures.push_back(std::move(picture));
        }
        else if (words[0] == "rect" && words.size() == 6)
        {
            if (pictures.empty())
                return FailContent(error, path, number, "a rect line needs a texture before it");
            TPicture& picture = pictures.back();
            long left = 0, top = 0, right = 0, bottom = 0;
            if (!Whole(words[1], 0, picture.width - 1, left) || !Whole(words[2], 0, picture.height - 1, top) ||
                !Whole(words[3], left + 1, picture.width, right) || !Whole(words[4], top + 1, picture.height, bottom))
                return FailContent(error, path, number, "a rect lies inside its texture and is not empty");
            uint32_t colour = 0;
            if (!Colour(words[5], colour))
                return FailContent(error, path, number, "a rect's colour is 0xAARRGGBB");
            for (long y = top; y < bottom; ++y)
                for (long x = left; x < right; ++x)
                    picture.pixels[static_cast<size_t>(y * picture.width + x)] = colour;
        }
        else
            return FailContent(error, path, number,
                               "a line is 'texture NAME WIDTH HEIGHT' or 'rect L T R B 0xAARRGGBB'");
    }
    return true;
}

std::vector<uint8_t> PictureBytes(const TPicture& picture)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(picture.pixels.size() * 4);
    for (uint32_t pixel : picture.pixels)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(pixel >> shift));
    return bytes;
}

TTexture* AddPictureTexture(const TPicture& picture, RepositoryBuilder& repository)
{
    auto* texture = static_cast<TDxTexture*>(g_TextureManager->CreateTextureSized(
        TName(picture.name.c_str(), 1), picture.width, picture.height, 1, 1, TTexture::Type2D, FormatA8R8G8B8, 0));
    const std::vector<uint8_t> bytes = PictureBytes(picture);
    texture->levelCount = 1;
    texture->aLevel[0] = {0, static_cast<uint32_t>(bytes.size())};
    texture->repositoryId = repository.header.id;
    texture->offset = repository.AddBytes(bytes);
    texture->size = static_cast<uint32_t>(bytes.size());
    return texture;
}

bool BuildTextures(const std::string& path, RepositoryBuilder& repository, TContentError& error)
{
    std::string text;
    std::vector<TPicture> pictures;
    if (!ReadContentFile(path, text, error) || !ParsePictures(path, text, pictures, error))
        return false;
    if (!g_TextureManager)
        return FailContent(error, path, 0, "the program has no texture manager");
    for (const TPicture& picture : pictures)
    {
        if (g_TextureManager->FindTexture(TName(picture.name.c_str())))
            return FailContent(error, path, picture.line, "texture '" + picture.name + "' is made twice");
        AddPictureTexture(picture, repository);
    }
    // Textures are found by their names as user ids (flares, skies); the
    // records are in place once every texture is made.
    for (int i = 0; g_Cluster && i < g_TextureManager->GetTextureCount(); ++i)
    {
        TTexture* texture = g_TextureManager->GetTexture(i);
        g_Cluster->AddUserId(texture->name, g_Cluster->GetHandle(texture));
    }
    return true;
}
