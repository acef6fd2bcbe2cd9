// The texts the HUD shows of the parameters: the clock and the counts.
#include "game/logic/TGameParameters.h"

#include "game/logic/TGameType.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string CountText(int32_t gametype, int32_t count, int32_t target)
{
    char text[32];
    if (TGameType::Of(gametype).HasTargets())
        std::snprintf(text, sizeof(text), "%d/%d", count, target);
    else
        std::snprintf(text, sizeof(text), "%d", count);
    return text;
}

} // namespace

std::string FormatGameTime(float seconds)
{
    // Truncated toward zero: a clock just past its limit reads 0:00. The
    // clocks come from level and saved-game files: values beyond an int32
    // are held at its bounds and a NaN reads as 0 rather than overflowing.
    constexpr float Limit = 2147483520.0f;
    const float bounded = std::isnan(seconds) ? 0.0f : std::clamp(seconds, -Limit, Limit);
    const int whole = static_cast<int>(bounded);
    const int days = static_cast<int>(bounded / 86400.0f);
    const int minutes = static_cast<int>(bounded / 60.0f) % 60;
    const int hours = (whole % 86400) / 3600;
    const int rest = whole % 60;
    char text[32];
    if (days != 0)
        std::snprintf(text, sizeof(text), "%d:%02d:%02d:%02d", days, hours, minutes, rest);
    else if (hours != 0)
        std::snprintf(text, sizeof(text), "%d:%02d:%02d", hours, minutes, rest);
    else
        std::snprintf(text, sizeof(text), "%d:%02d", minutes, rest);
    return text;
}

std::string TGameParameters::GetTimeText() const
{
    return FormatGameTime(TGameType::Of(gametype).IsTimed() ? timelimit - elapsedtime : elapsedtime);
}

std::string TGameParameters::GetLogCountText() const
{
    return CountText(gametype, logcount, targetlogs);
}

std::string TGameParameters::GetTreeCountText() const
{
    return CountText(gametype, treecount, targettrees);
}

std::string TGameParameters::GetChipCountText() const
{
    return CountText(gametype, chipcount, targetchips);
}
