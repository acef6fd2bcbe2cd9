/*
 * Sets up a focusable text control, binds its click message to two keys and describes the class
 * for stored records.
 */
#include "ux/controls/TButton.h"

#include "ux/forms/ControlDescription.h"

namespace UX {

TButton::TButton()
{
    Type = TName("TButton");
    Flags |= FlagFocusable;
}

int TButton::_BindKeys()
{
    const TName click("$OnClick");
    // Both keys raise the same message, which is also the one TCheckBox toggles on.
    AddBinding(click, TName("Space"), TKeyBinding::ScopeFocused);
    AddBinding(click, TName("Enter"), TKeyBinding::ScopeFocused);
    return 0;
}

TClassDescription& TButton::Description()
{
    static const TButton prototype;
    static const TRunTimeField runTime[] = {UX_CONTROL_RUN_TIME(TButton)};
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    static TClassDescription description("UX::TButton", TypeId, sizeof(TButton), &prototype, 1,
                                         {UX_CONTROL_FIELDS(TButton)}, &rules);
    return description;
}

} // namespace UX
