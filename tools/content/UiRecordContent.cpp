/*
 * Turns the named lines of icons.txt and styles.txt into two record arrays and hands them to the
 * UI manager. Both files are read first, then the icons are built, then the styles, because a
 * style looks up its icon by name among the finished icons and keeps a pointer into their array.
 * The option loops move a word index past what they consumed, and an unknown or incomplete option
 * ends the build with an error that carries its line number.
 */
#include "tools/content/UiRecordContent.h"

#include "tools/content/ContentLines.h"
#include "tools/content/ZeroedRecords.h"

#include "engine/render/text/TTextureFont.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/render/materials/TTextureManager.h"
#include "game/frontend/TUIManager.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// Accepts the text when strtof consumes it to its end: "1.5" passes, "1.5x" stops at the x and
// fails. value is written even when the result is false.
bool Float(const std::string& text, float& value)
{
    // strtof sets errno on a range error but never clears it, so an older error would otherwise
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && *end == 0 && errno == 0;
}

// Takes exactly ten characters, "0x" and eight more, so alpha cannot be left out. Each byte is
// divided by 255: 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128 / 255, about 0.5. On
// failure colour keeps its old value.
bool Colour(const std::string& text, TColor& colour)
{
    if (text.size() != 10 || text.compare(0, 2, "0x") != 0)
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long argb = std::strtoul(text.c_str() + 2, &end, 16);
    if (*end != 0 || errno != 0)
        return false;
    colour = TColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                    ((argb >> 24) & 0xFF) / 255.0f);
    return true;
}

// Reads `count` numbers after words[at] into values; false when missing.
bool Floats(const std::vector<std::string>& words, size_t at, int count, float* values)
{
    // With at on 'inset' and count 4, the words at + 1 to at + 4 are read. The bound is tested
    // before the word is touched, and numbers read before a failure stay in values.
    for (int k = 0; k < count; ++k)
        if (at + 1 + k >= words.size() || !Float(words[at + 1 + k], values[k]))
            return false;
    return true;
}

bool BuildIcon(const std::string& path, const TContentNamedLine& line, TUIIcon& icon, TContentError& error)
{
    const std::vector<std::string>& words = line.words;
    icon.name = TName(words[1].c_str(), 1);
    if (words.size() < 3)
        return FailContent(error, path, line.number, "icon '" + words[1] + "' needs a texture");
    icon.pNormal = g_TextureManager->FindTexture(TName(words[2].c_str()));
    if (!icon.pNormal)
        return FailContent(error, path, line.number, "unknown texture '" + words[2] + "'");
    icon.frameCount = 1;
    bool statesGiven = false;
    // The branches test the word count before they read, then move w past the option: 'frames 4'
    // advances it by 2, 'inset' with its four numbers by 5. A bad value for frames, slice or inset
    // falls through to the last error, just as an unknown word does.
    for (size_t w = 3; w < words.size();)
    {
        long whole = 0;
        if (words[w] == "frames" && w + 1 < words.size() && ContentWhole(words[w + 1], 1, 64, whole))
            icon.frameCount = static_cast<int32_t>(whole), w += 2;
        else if (words[w] == "slice" && w + 1 < words.size() && ContentWhole(words[w + 1], 0, 3, whole))
            icon.sliceMode = static_cast<int32_t>(whole), w += 2;
        else if (words[w] == "inset" && Floats(words, w, 4, icon.aInset))
            w += 5;
        else if (words[w] == "states" && w + TUIIcon::StateCount < words.size())
        {
            for (int s = 0; s < TUIIcon::StateCount; ++s)
            {
                if (!ContentWhole(words[w + 1 + s], -1, 63, whole))
                    return FailContent(error, path, line.number, "a state's frame is a number from -1 to 63");
                icon.aFrame[s] = static_cast<int32_t>(whole);
            }
            w += 1 + TUIIcon::StateCount;
            statesGiven = true;
        }
        else
            return FailContent(error, path, line.number,
                               "an icon takes 'frames N', 'slice MODE', 'inset L T R B' or 'states F0 ... F5', "
                               "not '" + words[w] + "'");
    }
    // One picture shows in every state; four frames take the record's
    // default order (normal, mouse over, pressed, disabled).
    if (!statesGiven && icon.frameCount == 1)
        for (int32_t& frame : icon.aFrame)
            frame = 0;
    // Checked after the loop because 'states' may come before 'frames' on the line. With 'frames
    // 2' a state showing frame 2 is refused, as the frames are 0 and 1; -1 passes. The record's
    // own defaults are checked here too when no states were given.
    for (int s = 0; s < TUIIcon::StateCount; ++s)
        if (icon.aFrame[s] >= icon.frameCount)
            return FailContent(error, path, line.number, "icon '" + words[1] + "' shows a frame past its frames");
    return true;
}

// Drawing with a font the program lacks is fatal: a style names one of
// fonts.txt.
bool HasFont(TName fontName)
{
    // The manager is tested in the loop condition, so a program without a font manager simply has
    // no font and a style that names one is refused.
    for (int i = 0; g_TextureFontManager && i < g_TextureFontManager->GetFontCount(); ++i)
        if (g_TextureFontManager->GetFont(i)->name == fontName)
            return true;
    return false;
}

bool BuildStyle(const std::string& path, const TContentNamedLine& line, const TUiRecords& records, int iconCount,
                TUIStyle& style, TContentError& error)
{
    const std::vector<std::string>& words = line.words;
    style.name = TName(words[1].c_str(), 1);
    for (size_t w = 2; w < words.size();)
    {
        long whole = 0;
        if (words[w] == "icon" && w + 1 < words.size())
        {
            // Points into the icon array itself, so that array must neither move nor be freed
            // while the styles are in use.
            for (int i = 0; i < iconCount && !style.pIcon; ++i)
                if (records.icons[i].name == TName(words[w + 1].c_str()))
                    style.pIcon = &records.icons[i];
            if (!style.pIcon)
                return FailContent(error, path, line.number, "unknown icon '" + words[w + 1] + "'");
            w += 2;
        }
        else if (words[w] == "font" && w + 2 < words.size() && Float(words[w + 2], style.fontSize))
        {
            // The size was already read by the condition above; the name is checked here so that a
            // wrong font stops the build and not the drawing.
            style.fontName = TName(words[w + 1].c_str(), 1);
            if (!HasFont(style.fontName))
                return FailContent(error, path, line.number, "unknown font '" + words[w + 1] + "'");
            w += 3;
        }
        else if (words[w] == "align" && w + 1 < words.size() && ContentWhole(words[w + 1], 0, 255, whole))
            style.textAlignment = static_cast<int32_t>(whole), w += 2;
        else if (words[w] == "padding" && Floats(words, w, 4, style.aPadding))
            style.flags |= TUIStyle::FlagPadding, w += 5;
        else if (words[w] == "size" && Floats(words, w, 2, &style.size.x))
            style.flags |= TUIStyle::FlagSize, w += 3;
        else if (words[w] == "colors" && w + TUIStyle::StateCount < words.size())
        {
            // The branch condition has made sure that a word exists for each state, so the index
            // needs no test here.
            for (int s = 0; s < TUIStyle::StateCount; ++s)
                if (!Colour(words[w + 1 + s], style.aTextColor[s]))
                    return FailContent(error, path, line.number, "a text colour is 0xAARRGGBB");
            w += 1 + TUIStyle::StateCount;
        }
        else
            return FailContent(error, path, line.number,
                               "a style takes 'icon ICON', 'font FONT SIZE', 'align N', 'padding L T R B', "
                               "'size W H' or 'colors C0 ... C5', not '" + words[w] + "'");
    }
    return true;
}

} // namespace

bool BuildUiRecords(const std::string& folder, TUiRecords& records, TContentError& error)
{
    const std::string iconPath = folder + "/icons.txt", stylePath = folder + "/styles.txt";
    std::vector<TContentNamedLine> iconLines, styleLines;
    if (!ReadNamedContentLines(iconPath, "icon", iconLines, error) ||
        !ReadNamedContentLines(stylePath, "style", styleLines, error))
        return false;
    if (!g_UIManager || !g_TextureManager)
        return FailContent(error, folder, 0, "the program has no UI or texture manager");

    const int iconCount = static_cast<int>(iconLines.size()), styleCount = static_cast<int>(styleLines.size());
    // Both arrays get their full size before a record is built, which keeps the icon addresses
    // stored in the styles valid.
    records.icons = ZeroedArray<TUIIcon>(iconLines.size());
    records.styles = ZeroedArray<TUIStyle>(styleLines.size());
    for (int i = 0; i < iconCount; ++i)
        if (!BuildIcon(iconPath, iconLines[i], records.icons[i], error))
            return false;
    for (int i = 0; i < styleCount; ++i)
        if (!BuildStyle(stylePath, styleLines[i], records, iconCount, records.styles[i], error))
            return false;
    // Reached after the last record has passed, so an error above leaves the manager's arrays as
    // they were. The manager gets bare pointers; records keeps the ownership and has to outlive
    // their use.
    g_UIManager->SetArray(TUIIcon::TypeId, records.icons.get(), iconCount);
    g_UIManager->SetArray(TUIStyle::TypeId, records.styles.get(), styleCount);
    return true;
}
