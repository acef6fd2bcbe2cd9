/*
 * Holds the program-wide viewport manager pointer, which starts out null.
 */
#include "engine/render/TViewportManager.h"

TViewportManager* g_ViewportManager = nullptr;
