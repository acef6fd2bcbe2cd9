/*
 * Reads the cursor lines, resolves each one's texture and click action through the running
 * managers, and hands the finished array to the input manager. The caller owns the array through
 * the unique_ptr and has to keep it as long as the manager refers to it.
 */
#include "tools/content/CursorContent.h"

#include "engine/input/TInputManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "tools/content/ContentLines.h"
#include "tools/content/ZeroedRecords.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// Accepts whole numbers from 0 to limit - 1: on a texture 32 wide, 31 passes and 32 fails. The
// value is stored before the check, so it means nothing when the result is false.
bool Coordinate(const std::string& text, int limit, float& value)
{
    errno = 0;
    char* end = nullptr;
    const long whole = std::strtol(text.c_str(), &end, 10);
    value = static_cast<float>(whole);
    return !text.empty() && *end == 0 && errno == 0 && whole >= 0 && whole < limit;
}

} // namespace

bool BuildCursors(const std::string& path, std::unique_ptr<TInputCursor[]>& cursors, TContentError& error)
{
    std::vector<TContentNamedLine> lines;
    if (!ReadNamedContentLines(path, "cursor", lines, error))
        return false;
    if (!g_InputManager || !g_TextureManager)
        return FailContent(error, path, 0, "the program has no input or texture manager");
    cursors = ZeroedArray<TInputCursor>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::vector<std::string>& words = lines[i].words;
        const int number = lines[i].number;
        if (words.size() != 6)
            return FailContent(error, path, number, "a line is 'cursor NAME TEXTURE HOTX HOTY CLICK'");
        TInputCursor& cursor = cursors[i];
        cursor.key = TName(words[1].c_str(), 1);
        // The cursor keeps this pointer, so textures have to be complete by now: the manager's
        // array moves as it grows.
        cursor.pTexture = g_TextureManager->FindTexture(TName(words[2].c_str()));
        if (!cursor.pTexture)
            return FailContent(error, path, number, "unknown texture '" + words[2] + "'");
        cursor.width = static_cast<float>(cursor.pTexture->width);
        cursor.height = static_cast<float>(cursor.pTexture->height);
        if (!Coordinate(words[3], cursor.pTexture->width, cursor.hotSpotX) ||
            !Coordinate(words[4], cursor.pTexture->height, cursor.hotSpotY))
            return FailContent(error, path, number, "a cursor's hot spot lies on its texture");
        cursor.pAction[0] = g_InputManager->FindAction(TName(words[5].c_str()));
        if (!cursor.pAction[0])
            return FailContent(error, path, number, "action '" + words[5] + "' is not declared");
    }
    // Reached only when every line has passed, so a bad line leaves the manager's cursor array as
    // it was. A file without cursors sets a null array of length 0.
    g_InputManager->SetArray(TInputCursor::TypeId, lines.empty() ? nullptr : cursors.get(),
                             static_cast<int32_t>(lines.size()));
    return true;
}
