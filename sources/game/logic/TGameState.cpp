/*
 * Builds the one shared game state on first use.
 */
#include "game/logic/TGameState.h"

TGameState& TGameState::Program()
{
    static TGameState state;
    return state;
}
