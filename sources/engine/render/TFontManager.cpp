/*
 * Holds the program-wide font manager pointer, null before any constructor runs.
 */
#include "engine/render/TFontManager.h"

TFontManager* g_FontManager = nullptr;
