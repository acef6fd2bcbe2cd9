#pragma once
// TDisplayModeGroups: the device's display modes sorted into four aspect
// groups (4:3, 16:9, 16:10 and every other shape) for the video options, each
// mode with its "%dx%d" label. A group keeps its first 32 modes: the
// resolution slider shows at most that many value labels.

#include "engine/renderinterfaces/TDeviceManager.h"
#include "game/frontend/TUISlider.h"

class TDisplayModeGroups
{
public:
    static constexpr int GroupCount = 4;
    static constexpr int MaxModes = TUISlider::MaxValueLabels;
    static constexpr int LabelSize = 32;
    // Modes lower than this are not offered.
    static constexpr int MinimumHeight = 600;

    // The group of a size: its width / height within 0.01 of 4/3, 16/9 or
    // 1.6, else 3.
    static int AspectGroup(float width, float height);

    // Empties every group.
    void Clear();
    // Appends a mode to its group: its index there, or -1 when the group is
    // full.
    int Add(const TDisplayMode& mode);
    // Rebuilds the groups from the device's modes of at least 600 lines and
    // gives the group and index of the current screen size. When no mode has
    // that size: in full screen group 0 and index 0, in a window the
    // window's size is added and chosen.
    void Fill(TDeviceManager& device, int* group, int* index);

    int GetCount(int group) const;
    // Null outside the group.
    const TDisplayMode* GetMode(int group, int index) const;
    const char* GetLabel(int group, int index) const;

private:
    struct TGroup
    {
        int count = 0;
        TDisplayMode modes[MaxModes] = {};
        char labels[MaxModes][LabelSize] = {};
    };

    TGroup groups[GroupCount];
};
