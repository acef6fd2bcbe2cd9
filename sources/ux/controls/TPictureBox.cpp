/*
 * Adds only a type name and a class description to the base control; the description is built on
 * the first call and lists no fields beyond the control's own.
 */
#include "ux/controls/TPictureBox.h"

#include "ux/forms/ControlDescription.h"

namespace UX {

TPictureBox::TPictureBox()
{
    Type = TName("TPictureBox");
}

TClassDescription& TPictureBox::Description()
{
    static const TPictureBox prototype;
    static const TRunTimeField runTime[] = {UX_CONTROL_RUN_TIME(TPictureBox)};
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    static TClassDescription description("UX::TPictureBox", TypeId, sizeof(TPictureBox), &prototype, 1,
                                         {UX_CONTROL_FIELDS(TPictureBox)}, &rules);
    return description;
}

} // namespace UX
