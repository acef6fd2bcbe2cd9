/*
 * Keeps one atomic flag per kind; exchange reads and clears it in one step, so two callers cannot
 * take the same request.
 */
#include "platform/physx/TRefusals.h"

#include <atomic>

namespace {

std::atomic<bool> s_Refuse[5];

std::atomic<bool>& Slot(TRefusedCreation kind)
{
    return s_Refuse[static_cast<int>(kind)];
}

}  // namespace

void RefuseNextCreation(TRefusedCreation kind)
{
    Slot(kind) = true;
}

bool TakeRefusal(TRefusedCreation kind)
{
    return Slot(kind).exchange(false);
}
