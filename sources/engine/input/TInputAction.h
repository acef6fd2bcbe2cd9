#pragma once
// TInputAction: a named game action ("Accelerate", "Jump") bound to at most
// two inputs; its value is the larger of the two. Actions and their groups
// are records of cluster arrays (type ids 23 and 24) that the input manager
// owns: they come from cluster data and are never created at run time. The
// inputs they point to belong to the drivers and are not part of the image;
// a load clears them and the input manager restores the binds of the actions
// it saw before (see TInputManager).
//
// Every action publishes the environment variable "action:<name>" whose value
// names its primary input as the current keyboard layout shows it.

#include "core/system/TName.h"

#include <cstdint>

class TInput;
struct TInputActionGroup;

struct TInputAction
{
    static constexpr uint16_t TypeId = 23;

    // The larger of the inputs' values; 0 without inputs.
    float GetValue() const;
    bool IsDown() const;
    bool WasPressed() const;
    bool WasReleased() const;

    // The primary becomes first and the secondary second; a lone second input
    // becomes the primary. Publishes the new binding.
    static void Bind(TInputAction* action, TInput* first, TInput* second);
    // Removes both inputs and publishes the empty binding.
    static void Clear(TInputAction* action);
    // Sets "action:<name>" to the primary input's display name, or to the
    // empty name without one.
    static void UpdateEnvironment(TInputAction* action);

    TName name;
    TInput* pPrimary;
    TInput* pSecondary;
    // Carried in cluster data; the engine does not read them.
    int32_t reserved[3];
    TInputActionGroup* pGroup;
};

struct TInputActionGroup
{
    static constexpr uint16_t TypeId = 24;
    static constexpr int MaxActions = 128;

    TName name;
    int32_t count;
    TInputAction* aSortedAction[MaxActions];
};
