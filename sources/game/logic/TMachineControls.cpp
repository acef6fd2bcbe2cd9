#include "game/logic/TMachineControls.h"

const char* const TMachineControls::Names[SlotCount] = {
    "action",        "rotateforkleft",  "rotateforkright", "moveup",         "movedown",
    "moveleft",      "moveright",       "liftup",          "liftdown",       "shift",
    "rotatebodyleft", "rotatebodyright", "moveforkclose",   "moveforkfar",    "movefork2close",
    "movefork2far",  "sendtruck",       "resetvehicle",    "togglelights",
};
