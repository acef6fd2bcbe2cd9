// First inputs of the intro's target: records read from intro texts by the
// content tool's reader, and pictures painted by its picture writer, laid
// out as the target reads them (fuzz/targets/intro_pictures.cpp).
#include "qgame/loading/TUIIntro.h"
#include "tools/content/IntroContent.h"
#include "tools/content/TextureContent.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Takes the bytes just as they lie in memory, so what is written has the byte order and field
// sizes of the machine that runs this code.
void Append(std::vector<uint8_t>& bytes, const void* data, size_t size)
{
    const auto* from = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), from, from + size);
}

// The target's input for the texts; empty when they do not read.
std::vector<uint8_t> IntroInput(const std::string& introText, const std::string& picturesText)
{
    TUIIntro record;
    std::vector<std::string> names;
    std::vector<TPicture> pictures;
    TContentError error;
    // The intro is parsed first and the pictures only when that worked; a failure of either gives
    // an empty input.
    if (!ParseIntro("intro.txt", introText, record, names, error) ||
        !ParsePictures("pictures.txt", picturesText, pictures, error))
        return {};
    std::vector<uint8_t> input;
    // Only the fields that lie before aTexture are copied, so that member and whatever follows it
    // in the record stay out of the input.
    Append(input, &record, offsetof(TUIIntro, aTexture));
    std::vector<uint8_t> body;
    // The table has an entry for each of the MaxPictures places, used or not, at 12 bytes each
    // (two 16-bit sizes, two 32-bit places). The body therefore starts at the same offset for
    // every input.
    for (int i = 0; i < TUIIntro::MaxPictures; ++i)
    {
        // These zeros are written as they are when the place has no name or no picture bears its
        // name.
        uint16_t size[2] = {};
        uint32_t place[2] = {};
        for (const TPicture& picture : pictures)
            if (i < static_cast<int>(names.size()) && picture.name == names[i])
            {
                size[0] = static_cast<uint16_t>(picture.width);
                size[1] = static_cast<uint16_t>(picture.height);
                // The offset counts from the start of the body, not of the input: the first match
                // gets 0, the next one the length of the first.
                place[0] = static_cast<uint32_t>(body.size());
                AppendPictureBytes(body, picture);
                place[1] = static_cast<uint32_t>(body.size() - place[0]);
                // The first picture of that name wins; without the break a second one would add
                // its bytes to the body and replace the entry.
                break;
            }
        Append(input, size, sizeof(size));
        Append(input, place, sizeof(place));
    }
    input.insert(input.end(), body.begin(), body.end());
    return input;
}

} // namespace

void WriteIntroSeeds(const std::filesystem::path& out)
{
    const struct
    {
        const char* what;
        const char* intro;
        const char* pictures;
    } seeds[] = {
        {"fades", "fadein 0.5\nfadeout 0.5\npicture a 1\npicture b 2\n",
         "texture a 8 4\nrect 0 0 4 4 0xFFFF0000\ntexture b 6 6\nrect 1 1 5 5 0xFF00FF00\n"},
        {"cross-fade", "crossfade 1\nreferencewidth 16\nfadein 0.25\nfadeout 0.75\npicture a 1.5\npicture b 1.5\n",
         "texture a 16 9\nrect 0 0 16 4 0xFF2040C0\ntexture b 4 4\nrect 0 0 2 4 0xFFFFFFFF\n"},
    };
    std::filesystem::create_directories(out / "intro_pictures");
    for (const auto& seed : seeds)
    {
        const std::vector<uint8_t> input = IntroInput(seed.intro, seed.pictures);
        std::ofstream(out / "intro_pictures" / (std::string("seed-") + seed.what), std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    }
}
