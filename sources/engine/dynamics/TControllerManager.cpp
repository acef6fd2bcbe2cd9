/*
 * Holds the single definition of the pointer the header declares extern.
 */
#include "engine/dynamics/TControllerManager.h"

TControllerManager* g_ControllerManager = nullptr;
