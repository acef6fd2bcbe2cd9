/*
 * Sorts display modes by shape into fixed arrays and finds where the current screen size landed.
 * Fill empties the groups, passes each usable mode through Add, which picks the group with
 * AspectGroup, and reports a group and index. The getters check both numbers against the counts,
 * so an index from before a refill may be refused or name another mode.
 */
#include "game/frontend/TDisplayModeGroups.h"

#include <cmath>
#include <cstdio>

int TDisplayModeGroups::AspectGroup(float width, float height)
{
    if (height <= 0.0f)
        return 3;
    // 1366 by 768 gives about 1.779, within 0.01 of 16:9, so group 1; 1280 by 1024 gives 1.25 and
    // falls through to group 3.
    const float ratio = width / height;
    const float shapes[] = {4.0f / 3.0f, 16.0f / 9.0f, 1.6f};
    for (int group = 0; group < 3; ++group)
    {
        if (std::fabs(ratio - shapes[group]) < 0.01f)
            return group;
    }
    return 3;
}

void TDisplayModeGroups::Clear()
{
    // Resetting the count is enough: the getters refuse indices at or above it, and Add overwrites
    // the old entries.
    for (TGroup& group : groups)
        group.count = 0;
}

int TDisplayModeGroups::Add(const TDisplayMode& mode)
{
    TGroup& group = groups[AspectGroup(mode.width, mode.height)];
    if (group.count >= MaxModes)
        return -1;
    const int index = group.count++;
    group.modes[index] = mode;
    snprintf(group.labels[index], LabelSize, "%dx%d", static_cast<int>(mode.width), static_cast<int>(mode.height));
    return index;
}

void TDisplayModeGroups::Fill(TDeviceManager& device, int* group, int* index)
{
    const int width = device.GetWidth();
    const int height = device.GetHeight();
    Clear();
    *group = -1;
    *index = -1;
    const int count = device.GetDisplayModeCount();
    for (int i = 0; i < count; ++i)
    {
        const TDisplayMode* mode = device.GetDisplayMode(i);
        if (!mode || mode->height < static_cast<float>(MinimumHeight))
            continue;
        const int added = Add(*mode);
        // The first mode of the right size wins, so later ones of equal size do not move the
        // choice. A mode its full group refused cannot be chosen.
        if (added >= 0 && *group < 0 && static_cast<int>(mode->width) == width &&
            static_cast<int>(mode->height) == height)
        {
            *group = AspectGroup(mode->width, mode->height);
            *index = added;
        }
    }
    if (*group >= 0)
        return;
    *group = 0;
    *index = 0;
    if (device.GetDeviceState() == 1)
        return;
    // A window of its own size: offered as it is; a full group offers its
    // first mode instead.
    const TDisplayMode window{static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f};
    *group = AspectGroup(window.width, window.height);
    *index = Add(window);
    if (*index < 0)
        *index = 0;
}

int TDisplayModeGroups::GetCount(int group) const
{
    // A bad group counts 0, so GetMode and GetLabel reject every index before touching the array.
    return group >= 0 && group < GroupCount ? groups[group].count : 0;
}

const TDisplayMode* TDisplayModeGroups::GetMode(int group, int index) const
{
    if (index < 0 || index >= GetCount(group))
        return nullptr;
    return &groups[group].modes[index];
}

const char* TDisplayModeGroups::GetLabel(int group, int index) const
{
    if (index < 0 || index >= GetCount(group))
        return nullptr;
    return groups[group].labels[index];
}
