#include "engine/input/TInputAction.h"

#include "core/system/Format.h"
#include "engine/input/InputClassDescriptions.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputManager.h"
#include "engine/system/commands/TCommandManager.h"

#include <cstddef>

// Made on first use: the input manager's constructor, which registers the
// arrays, runs in an earlier stage of static initialisation than this unit's
// statics.
TClassDescription& InputActionDescription()
{
    // The inputs an action is bound to are the running program's: a loaded
    // action starts unbound until the manager restores its binds.
    static const TRunTimeField runTime[] = {
        {"TInputAction::pPrimary", offsetof(TInputAction, pPrimary), sizeof(TInputAction::pPrimary)},
        {"TInputAction::pSecondary", offsetof(TInputAction, pSecondary), sizeof(TInputAction::pSecondary)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TInputAction", TInputAction::TypeId, sizeof(TInputAction), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TInputAction::pGroup", offsetof(TInputAction, pGroup),
                              TInputActionGroup::TypeId),
        },
        &rules);
    return description;
}

TClassDescription& InputActionGroupDescription()
{
    static TClassDescription description(
        "TInputActionGroup", TInputActionGroup::TypeId, sizeof(TInputActionGroup), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TInputActionGroup::aSortedAction",
                              offsetof(TInputActionGroup, aSortedAction), TInputAction::TypeId,
                              TInputActionGroup::MaxActions),
        });
    return description;
}

float TInputAction::GetValue() const
{
    float value = 0.0f;
    if (pPrimary)
        value = pPrimary->GetValue();
    if (pSecondary)
    {
        const float second = pSecondary->GetValue();
        if (!pPrimary || second > value)
            value = second;
    }
    return value;
}

bool TInputAction::IsDown() const
{
    return (pPrimary && pPrimary->IsDown()) || (pSecondary && pSecondary->IsDown());
}

bool TInputAction::WasPressed() const
{
    return (pPrimary && pPrimary->WasPressed()) || (pSecondary && pSecondary->WasPressed());
}

bool TInputAction::WasReleased() const
{
    return (pPrimary && pPrimary->WasReleased()) || (pSecondary && pSecondary->WasReleased());
}

void TInputAction::Bind(TInputAction* action, TInput* first, TInput* second)
{
    if (!first && second)
    {
        first = second;
        second = nullptr;
    }
    action->pPrimary = first;
    action->pSecondary = second;
    UpdateEnvironment(action);
}

void TInputAction::Clear(TInputAction* action)
{
    action->pPrimary = nullptr;
    action->pSecondary = nullptr;
    UpdateEnvironment(action);
}

void TInputAction::UpdateEnvironment(TInputAction* action)
{
    // While a cluster loads, its names become known only once its name block
    // is in place; the load's listener step publishes every action again.
    const char* text = action->name.asChar();
    if (!g_CommandManager || !*text)
        return;
    TName value;
    if (action->pPrimary)
        value = g_InputManager ? g_InputManager->GetLayoutInputName(action->pPrimary) : *action->pPrimary->GetName();
    // The command manager keeps both texts, so they print after any later
    // load.
    g_CommandManager->SetEnvironment(TName(__Format("action:%s", text)), value);
}
