/*
 * Turns the intro's text settings and pictures into a record of the running program and saves the
 * result as a repository. The pictures have to be painted first, since building the record looks
 * each name up in the texture manager and fails when one is absent. Parsing needs no manager: it
 * fills the numbers and returns the names in a list whose index i matches displayTimes[i] and,
 * later, aTexture[i]. Writing comes last, because it saves the loading manager together with the
 * common content's managers.
 */
#include "tools/content/IntroContent.h"

#include "core/cluster/TCluster.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "qgame/loading/TLoadingManager.h"
#include "tools/content/TextureContent.h"

#include <cmath>
#include <cstdlib>

namespace {

// The end pointer must reach the closing zero, so "1.5s" is refused, as are an empty text, "nan"
// and "inf". On failure value may already be overwritten.
bool ReadNonNegativeFloat(const std::string& text, float& value)
{
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(value) && value >= 0.0f;
}

// A number too big for long comes back from strtol as the type's limit, which the callers' small
// ranges (0 to 1, 1 to 65536) then refuse.
bool ReadWhole(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

} // namespace

// A setting given twice keeps its last value, while each picture line appends. A known key with a
// bad value or word count falls through to the last branch and is reported as no setting.
bool ParseIntro(const std::string& path, const std::string& text, TUIIntro& record, std::vector<std::string>& names,
                TContentError& error)
{
    record = TUIIntro();
    names.clear();
    for (TContentLines lines(text); lines.Next();)
    {
        const std::vector<std::string>& words = lines.Words();
        const std::string& key = words[0];
        long whole = 0;
        float seconds = 0.0f;
        if (key == "crossfade" && words.size() == 2 && ReadWhole(words[1], 0, 1, whole))
            record.crossFade = static_cast<int32_t>(whole);
        else if (key == "referencewidth" && words.size() == 2 && ReadWhole(words[1], 1, 65536, whole))
            record.referenceWidth = static_cast<int32_t>(whole);
        else if (key == "fadein" && words.size() == 2 && ReadNonNegativeFloat(words[1], seconds))
            record.fadeIn = seconds;
        else if (key == "fadeout" && words.size() == 2 && ReadNonNegativeFloat(words[1], seconds))
            record.fadeOut = seconds;
        else if (key == "picture" && words.size() == 3 && ReadNonNegativeFloat(words[2], seconds))
        {
            // Checked before the write below, as names.size() is the index of the next display
            // time.
            if (names.size() == TUIIntro::MaxPictures)
                return FailContent(error, path, lines.Number(), "at most 16 pictures");
            record.displayTimes[names.size()] = seconds;
            names.push_back(words[1]);
        }
        else
            return FailContent(error, path, lines.Number(), "'" + lines.Text() + "' is no intro setting");
    }
    if (names.empty())
        return FailContent(error, path, 0, "the intro has no picture");
    record.pictureCount = static_cast<int32_t>(names.size());
    return true;
}

bool BuildIntroPictures(const std::string& folder, RepositoryBuilder& repository, TContentError& error)
{
    return BuildTextures(folder + "/pictures.txt", repository, error);
}

bool BuildIntroContent(const std::string& folder, TIntroContent& content, TContentError& error)
{
    const std::string path = folder + "/intro.txt";
    std::string text;
    std::vector<std::string> names;
    if (!ReadContentFile(path, text, error) || !ParseIntro(path, text, content.record, names, error))
        return false;
    if (!g_LoadingManager)
        return FailContent(error, path, 0, "the program has no loading manager");
    // The textures are in place once every one is made.
    for (size_t i = 0; i < names.size(); ++i)
    {
        TTexture* texture = g_TextureManager->FindTexture(TName(names[i].c_str()));
        if (!texture)
            return FailContent(error, path, 0, "picture '" + names[i] + "' is not in pictures.txt");
        content.record.aTexture[i] = texture;
    }
    g_LoadingManager->SetArray(TUIIntro::TypeId, &content.record, 1);
    return true;
}

bool WriteIntroRepository(TCommonContent& content, const std::string& path)
{
    std::vector<TClusterManager*> managers = CommonContentManagers();
    managers.push_back(g_LoadingManager);
    const std::vector<uint8_t> image = SaveEngineCluster(managers);
    if (image.empty())
        return false;
    // Reached only with a filled image, so a failed save leaves the repository's cluster image as
    // it was and writes no file.
    content.engine.repository.SetClusterImage(image);
    return WriteRepositoryAtomically(content.engine.repository, path);
}
