/*
 * Gives the label its type name and its class description, built on the first call from a default
 * prototype, the shared control fields and the shared pointer check.
 */
#include "ux/controls/TLabel.h"

#include "ux/forms/ControlDescription.h"

namespace UX {

TLabel::TLabel()
{
    Type = TName("TLabel");
}

TClassDescription& TLabel::Description()
{
    static const TLabel prototype;
    static const TRunTimeField runTime[] = {UX_CONTROL_RUN_TIME(TLabel)};
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    static TClassDescription description("UX::TLabel", TypeId, sizeof(TLabel), &prototype, 1,
                                         {UX_CONTROL_FIELDS(TLabel)}, &rules);
    return description;
}

} // namespace UX
