/*
 * Static initialisation constructs a temporary TName from each entry of Texts, keeping only the
 * count.
 */
#include "qgame/GameNames.h"

namespace {

[[maybe_unused]] const int s_Interned = GameNames::InternGameNames();

} // namespace

int GameNames::InternGameNames()
{
    int count = 0;
    for (const char* text : Texts)
    {
        TName(text, 1);
        ++count;
    }
    return count;
}
