#include "game/frontend/UIClickSound.h"

void __PlayClickSound()
{
}
