#pragma once
// TFontManager: the manager "Font", holding the font data by name and size.
//
// The back end registers its implementation as ("Font", "Dx"). Operations
// it does not offer are fatal "unimplemented". They are defined here, in the
// header (the class has no key function), so that code below this library
// may call them through the global pointer without linking it.

#include "core/math/TColor.h"
#include "core/system/TName.h"
#include "core/system/TSystemLog.h"
#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TFontData;

class TFontManager : public TManager
{
public:
    virtual int GetFontCount() { UNIMPLEMENTED("TFontManager::GetFontCount"); }
    virtual TFontData* GetFont(int /*index*/) { UNIMPLEMENTED("TFontManager::GetFont"); }
    virtual TFontData* FindFont(TName /*name*/, int /*size*/) { UNIMPLEMENTED("TFontManager::FindFont"); }
    // Finds or creates the font data.
    virtual TFontData* CreateFont(TName /*name*/, int /*size*/) { UNIMPLEMENTED("TFontManager::CreateFont"); }

    // The user colours of markup texts ("^A" is the first), set by the
    // caller before it draws; the array must live while it draws.
    void SetUserColors(int count, const TColor* colors)
    {
        userColorCount = count;
        userColors = colors;
    }
    // White, with a log line, for an index without a colour.
    TColor GetUserColor(int index) const
    {
        if (index < 0 || index >= userColorCount || !userColors)
        {
            LOG_ERROR("TFontManager::GetUserColor(): error: ", "only %d user colors are set (%c accessed)",
                      userColorCount, static_cast<char>('A' + index));
            return TColor(1.0f, 1.0f, 1.0f, 1.0f);
        }
        return userColors[index];
    }
    int GetUserColorCount() const { return userColorCount; }

protected:
    int32_t userColorCount = 0;
    const TColor* userColors = nullptr;
};

// The program's "Font" manager; null until an implementation registers.
extern TFontManager* g_FontManager;
