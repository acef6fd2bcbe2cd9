#pragma once
// TFontManager: the manager "Font", holding the font data by name and size.
//
// The back end registers its implementation as ("Font", "Dx"). Operations
// it does not offer are fatal "unimplemented". They are defined here, in the
// header (the class has no key function), so that code below this library
// may call them through the global pointer without linking it.

#include "core/system/TName.h"
#include "engine/render/Unimplemented.h"
#include "engine/system/TManager.h"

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
};

// The program's "Font" manager; null until an implementation registers.
extern TFontManager* g_FontManager;
