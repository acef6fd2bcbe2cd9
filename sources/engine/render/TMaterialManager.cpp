/*
 * Holds the program-wide material manager pointer, which starts out null.
 */
#include "engine/render/TMaterialManager.h"

TMaterialManager* g_MaterialManager = nullptr;
