/*
 * Holds the program-wide canvas manager pointer, null from static initialization on.
 */
#include "engine/render/TCanvasManager.h"

TCanvasManager* g_CanvasManager = nullptr;
