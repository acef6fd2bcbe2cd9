// The input manager's focus levels and their walk, and the cursors.
#include "engine/input/TInputManager.h"

#include "core/system/TSystemLog.h"
#include "engine/system/managers/TManagerManager.h"

namespace {

// Groups come from cluster data too; one outside 0-7 neither blocks nor is
// blocked.
bool IsGroup(int32_t group)
{
    return group >= 0 && group < TInputFocus::GroupCount;
}

bool IsLevel(int32_t level)
{
    return level >= 0 && level < TInputFocus::LevelCount;
}

// Removes the object from the level, keeping the others' order; false when
// it is not there.
bool RemoveFromLevel(TInputManager::TFocusLevel& level, TInputFocus* object)
{
    for (int i = 0; i < level.Count(); ++i)
    {
        if (level[i] != object)
            continue;
        for (int j = i + 1; j < level.Count(); ++j)
            level[j - 1] = level[j];
        level.SetCount(level.Count() - 1);
        return true;
    }
    return false;
}

} // namespace

void TInputManager::RegisterInputFocus(TInputFocus* object, int level)
{
    TManagerManager::CheckUnlocked("TInputManager::RegisterInputFocus");
    if (level < 0 || level > TInputFocus::NoLevel)
    {
        LOG_ERROR("TInputManager::RegisterInputFocus(): error: ", "invalid focus level %d", level);
        return;
    }
    if (object->level == level)
        return;
    if (level != TInputFocus::NoLevel && levels[level].Count() >= MaxFocusObjects)
    {
        LOG_ERROR("TInputManager::RegisterInputFocus(): error: ", "focus level %d holds %d objects already", level,
                  MaxFocusObjects);
        return;
    }
    if (IsLevel(object->level))
        RemoveFromLevel(levels[object->level], object);
    object->level = level;
    if (level != TInputFocus::NoLevel)
    {
        TFocusLevel& target = levels[level];
        const int count = target.Count();
        target.SetCount(count + 1);
        target[count] = object;
    }
}

// Level 0 first, each level in list order. An object's callbacks may move
// objects between levels, so every level's count is read afresh.
void TInputManager::_WalkFocus(float dt)
{
    bool blocked[TInputFocus::GroupCount] = {};
    for (int level = 0; level < TInputFocus::LevelCount; ++level)
    {
        for (int i = 0; i < levels[level].Count(); ++i)
        {
            TInputFocus* object = levels[level][i];
            const bool grouped = IsGroup(object->group);
            if (grouped && blocked[object->group])
            {
                object->updated = 0;
                if (object->active)
                {
                    object->active = 0;
                    object->OnDeactivate();
                }
                continue;
            }
            object->updated = 1;
            if (object->OnUpdate())
            {
                bool accepted = true;
                if (!object->active)
                {
                    object->active = 1;
                    accepted = object->OnActivate() == 0;
                }
                if (accepted)
                {
                    object->OnInput(dt);
                    if (object->IsExclusive() && grouped)
                        blocked[object->group] = true;
                }
            }
            else if (object->active)
            {
                object->active = 0;
                object->OnDeactivate();
            }
        }
    }
}

void TInputManager::OnClusterUnload()
{
    for (TFocusLevel& level : levels)
    {
        for (int i = 0; i < level.Count();)
        {
            TInputFocus* object = level[i];
            if (object->IsPersistent())
            {
                ++i;
                continue;
            }
            // The next object moves into this place and is looked at next.
            RemoveFromLevel(level, object);
            object->level = TInputFocus::NoLevel;
        }
    }
}

// Loaded objects carry the level, active and updated flags of the process
// that saved them. An object that is not on the level it names stands on no
// level: otherwise registering it on that level would do nothing.
void TInputManager::_SettleInputObjects()
{
    for (int i = 0; i < inputObjects.Count(); ++i)
    {
        TInputObject& object = inputObjects[i];
        if (IsLevel(object.level) && _IsOnLevel(&object, object.level))
            continue;
        object.level = TInputFocus::NoLevel;
        object.active = 0;
        object.updated = 0;
    }
}

bool TInputManager::_IsOnLevel(const TInputFocus* object, int level) const
{
    for (int i = 0; i < levels[level].Count(); ++i)
    {
        if (levels[level][i] == object)
            return true;
    }
    return false;
}

TInputCursor* TInputManager::FindCursor(TName key)
{
    for (int i = 0; i < cursors.Count(); ++i)
    {
        if (cursors[i].key == key)
            return &cursors[i];
    }
    return nullptr;
}

void TInputManager::SetCursor(TInputCursor* cursor)
{
    if (!cursor)
    {
        currentCursor = -1;
        return;
    }
    const TInputCursor* first = cursors.Data();
    if (cursors.Count() == 0 || cursor < first || cursor >= first + cursors.Count())
    {
        LOG_ERROR("TInputManager::SetCursor(): error: ", "the cursor is not one of the %d loaded cursors",
                  cursors.Count());
        return;
    }
    currentCursor = static_cast<int32_t>(cursor - first);
    cursor->flags |= TInputCursor::FlagMouse;
}

// The index outlives the array it was set for; a later cluster may hold
// fewer cursors.
TInputCursor* TInputManager::GetCursor()
{
    return currentCursor >= 0 && currentCursor < cursors.Count() ? &cursors[currentCursor] : nullptr;
}

void TInputManager::SetCursorPosition(int x, int y)
{
    mousePosition = TVector(static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f);
    TInputCursor* cursor = GetCursor();
    if (cursor && (cursor->flags & TInputCursor::FlagMouse))
        cursor->position = mousePosition;
}

void TInputManager::SetCursorArea(float width, float height)
{
    areaWidth = width;
    areaHeight = height;
}

void TInputManager::GetCursorArea(float* width, float* height) const
{
    *width = areaWidth;
    *height = areaHeight;
}
