// The input manager's actions: look-up through the action index, their
// environment variables, the cluster arrays and the index block, binds kept
// across loads, and the packed action states.
#include "engine/input/TInputManager.h"

#include "core/cluster/TClusterArray.h"
#include "core/system/Abort.h"
#include "core/system/NameHash.h"
#include "core/system/TNameManager.h"
#include "core/system/TSystemLog.h"
#include "engine/input/InputClassDescriptions.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputState.h"
#include "engine/system/managers/TManagerManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Finds an action in two steps: the sorted index turns a name into a position, and the position
// selects a record in the cluster's action array. A load replaces both, and the array must arrive
// first, because SetArray empties the index and SetBlock checks each new entry against the array.
// Binds cross the load as copies: OnRepositoryLoad takes them from the old actions and
// OnClusterLoad gives them to the new ones before publishing. The last two methods turn action
// states into packed words and clear bits there.
constexpr TName FrenchLanguage{NameHash("Francaise")};
constexpr TName FrenchLanguageShort{NameHash("Francais")};
constexpr TName KeyQ{NameHash("Q")};
constexpr TName KeyZ{NameHash("Z")};

// GetBlock hands out the set's own memory as the block and SetBlock reads the same layout back, so
// a change in these offsets or sizes would break existing images.
static_assert(TInputManager::TActionIndex::CountOffset() == 4 && TInputManager::TActionIndex::PairsOffset() == 8,
              "the action index block is a reserved word, the count and the pairs");
static_assert(sizeof(TInputManager::TActionIndexEntry) == 8, "an index entry is a name and an index");

} // namespace

// Makes nothing: it looks up an action the cluster already declares and aborts if there is none.
// After the swap to "$unknown" the abort message shows that name, not the one asked for.
TInputAction* TInputManager::CreateAction(TName name)
{
    TManagerManager::CheckUnlocked("TInputManager::CreateAction");
    if (!g_NameManager || !g_NameManager->Find(name.Value()))
        name = TName("$unknown");
    if (g_NameManager)
        TName::Keep(name);
    TInputAction* action = FindAction(name);
    if (!action)
        ABORT("TInputManager::CreateAction", "'%s': undeclared action (actions can only be made in creation mode)",
              name.asChar());
    return action;
}

TInputAction* TInputManager::FindAction(TName name)
{
    TManagerManager::CheckUnlocked("TInputManager::FindAction");
    const int index = FindActionIndex(name);
    // The pointer leads into the attached array, so it is good only until SetArray replaces the
    // actions.
    return index >= 0 ? &actions[index] : nullptr;
}

int TInputManager::FindActionIndex(TName name)
{
    TManagerManager::CheckUnlocked("TInputManager::FindActionIndex");
    // This is a place in the name-sorted index, not in the action array; the entry's value holds
    // the latter.
    const int entry = actionIndex.Find(name);
    if (entry < 0)
        return -1;
    // The block was checked against the array it came with; an array
    // replaced since then empties the index.
    const int32_t index = actionIndex[entry].value;
    return index >= 0 && index < actions.Count() ? index : -1;
}

void TInputManager::UpdateActionEnvironment()
{
    for (int i = 0; i < actions.Count(); ++i)
        TInputAction::UpdateEnvironment(&actions[i]);
}

TName TInputManager::GetLayoutInputName(TInput* input) const
{
    const TName name = *input->GetName();
    if (layoutLanguage == FrenchLanguage || layoutLanguage == FrenchLanguageShort)
    {
        // The keys that an AZERTY keyboard swaps with their QWERTY places.
        if (name == KeyQ)
            return TName("A");
        if (name == KeyZ)
            return TName("W");
    }
    return name;
}

void TInputManager::SetLayoutLanguage(TName language)
{
    // Stored before publishing, or the bindings would go out under the former language.
    layoutLanguage = language;
    UpdateActionEnvironment();
}

int TInputManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        {TInputActionGroup::TypeId, actionGroups.Data(), actionGroups.Count(), &InputActionGroupDescription()},
        {TInputAction::TypeId, actions.Data(), actions.Count(), &InputActionDescription()},
        {TInputCursor::TypeId, cursors.Data(), cursors.Count(), &InputCursorDescription()},
        {TInputObject::TypeId, inputObjects.Data(), inputObjects.Count(), &InputObjectDescription()},
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TInputManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // A null array counts as empty whatever count came with it, so no list ends up with a length
    // and no data.
    if (!data)
        count = 0;
    switch (typeId)
    {
    case TInputActionGroup::TypeId:
        actionGroups.Attach(static_cast<TInputActionGroup*>(data), count);
        return 0;
    case TInputAction::TypeId:
        // Also (null, 0) after an unload: the old array lies in the freed
        // image. The index belongs to the old array too; the new one comes
        // with the image's memory block.
        actions.Attach(static_cast<TInputAction*>(data), count);
        actionIndex._SetCount(0);
        for (int i = 0; i < actions.Count(); ++i)
            TInputAction::Clear(&actions[i]);
        return 0;
    case TInputCursor::TypeId:
        cursors.Attach(static_cast<TInputCursor*>(data), count);
        return 0;
    case TInputObject::TypeId:
        inputObjects.Attach(static_cast<TInputObject*>(data), count);
        return 0;
    default:
        return 1;
    }
}

int TInputManager::GetDataSize()
{
    // Only the pairs in use count: an empty index takes 8 bytes, three entries take 8 + 3 x 8 =
    // 32.
    return static_cast<int>(TActionIndex::PairsOffset() + sizeof(TActionIndexEntry) * actionIndex.Count());
}

int TInputManager::GetBlock(int index, const void** data, int32_t* size)
{
    if (index != 0)
        return 1;
    *data = &actionIndex;
    *size = GetDataSize();
    return 0;
}

// Logs the reason and empties the index, so entries already copied by SetBlock do not stay behind.
// Until a good block arrives, FindActionIndex then answers -1 for every name and CreateAction
// aborts. The 1 it returns is SetBlock's own error result.
int TInputManager::_RefuseIndex(const char* format, ...)
{
    char reason[256];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(reason, sizeof(reason), format, arguments);
    va_end(arguments);
    LOG_ERROR("TInputManager::SetBlock(): error: ", "action index refused: %s", reason);
    actionIndex._SetCount(0);
    return 1;
}

int TInputManager::SetBlock(int index, const void* data, int32_t size)
{
    if (index != 0)
        return 1;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const int32_t header = static_cast<int32_t>(TActionIndex::PairsOffset());
    if (size < header)
        return _RefuseIndex("%d bytes hold no header", size);
    int32_t count;
    memcpy(&count, bytes + TActionIndex::CountOffset(), sizeof(count));
    // The range is settled before the count is used: the size computed next cannot overflow, and
    // the set is not filled past its capacity.
    if (count < 0 || count > MaxActions)
        return _RefuseIndex("%d entries", count);
    // The size must match exactly: for three entries 32 bytes pass, while 31 or 40 are refused.
    if (size != header + count * static_cast<int32_t>(sizeof(TActionIndexEntry)))
        return _RefuseIndex("%d bytes for %d entries", size, count);

    actionIndex._SetCount(count);
    for (int i = 0; i < count; ++i)
    {
        TActionIndexEntry entry;
        memcpy(&entry, bytes + header + i * sizeof(entry), sizeof(entry));
        // Look-ups bisect by name and use the index in the action array.
        if (i > 0 && !(actionIndex[i - 1].key < entry.key))
            return _RefuseIndex("entry %d is out of order", i);
        // With no actions attached, even the first entry fails here; the array has to be set
        // before its index.
        if (entry.value < 0 || entry.value >= actions.Count())
            return _RefuseIndex("entry %d names action %d of %d", i, entry.value, actions.Count());
        if (!(actions[entry.value].name == entry.key))
            return _RefuseIndex("entry %d names action %d, which has another name", i, entry.value);
        actionIndex[i] = entry;
    }
    return 0;
}

void TInputManager::OnRepositoryLoad(const char* name)
{
    (void)name;
    const int count = actions.Count();
    savedNames.SetCount(count);
    savedActions.SetCount(count);
    for (int i = 0; i < count; ++i)
    {
        // Whole records are copied because the old array goes away with its cluster. With no
        // actions loaded both lists become empty and OnClusterLoad restores nothing.
        savedActions[i] = actions[i];
        savedNames[i] = actions[i].name.asChar();
    }
}

void TInputManager::OnClusterLoad()
{
    _SettleInputObjects();
    if (savedActions.Count() > 0)
        _RestoreBinds();
    // Also the actions that stay unbound: their names may have been unknown
    // when the array arrived.
    UpdateActionEnvironment();
}

// Each new action takes the inputs of the saved action of its name: the one
// at the same position first, then the first in order.
void TInputManager::_RestoreBinds()
{
    for (int i = 0; i < actions.Count(); ++i)
    {
        TInputAction& action = actions[i];
        const TInputAction* saved = nullptr;
        // Matters when several actions share a name: if two stand at positions 2 and 5 before and
        // after the load, each gets its own inputs back, where the search below would give both
        // those of position 2.
        if (i < savedActions.Count() && savedActions[i].name == action.name)
            saved = &savedActions[i];
        for (int j = 0; !saved && j < savedActions.Count(); ++j)
        {
            if (savedActions[j].name == action.name)
                saved = &savedActions[j];
        }
        // An action the old cluster did not have keeps the inputs it arrived with.
        if (!saved)
            continue;
        // Only the two inputs are carried over; everything else in the record comes from the new
        // cluster.
        action.pPrimary = saved->pPrimary;
        action.pSecondary = saved->pSecondary;
    }
}

int TInputManager::PackActionStates(uint16_t* words, int count, TInputAction* const* actionList, int firstIndex)
{
    int changed = 0;
    for (int i = 0; i < count; ++i)
    {
        const TInputAction* action = actionList[i];
        // A skipped action still uses up its state number and leaves that state as it was: with
        // firstIndex 8, actionList[2] is state 10 whether or not entry 1 is null.
        if (!action)
            continue;
        int state = 0;
        if (action->IsDown())
            state |= TInputState::Down;
        // A press also sets Down, so a button pressed and let go between two updates still shows
        // as down once.
        if (action->WasPressed())
            state |= TInputState::Down | TInputState::Pressed;
        if (action->WasReleased())
            state |= TInputState::Released;
        if (TInputState::GetState(words, firstIndex + i) != state)
        {
            TInputState::SetState(words, firstIndex + i, state);
            ++changed;
        }
    }
    return changed;
}

void TInputManager::ClearActionBits(uint16_t* words, int count, int bits)
{
    if (count == -1)
        count = AllActionStates;
    // Counts from state 0, unlike PackActionStates, which starts at firstIndex. The other bits
    // stay: clearing Pressed from Down and Pressed leaves Down.
    for (int i = 0; i < count; ++i)
        TInputState::SetState(words, i, TInputState::GetState(words, i) & ~bits);
}
