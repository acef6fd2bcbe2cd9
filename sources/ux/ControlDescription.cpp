/*
 * Builds the base control's class description on the first call, from a default-constructed
 * prototype and the field lists, and returns that same object afterwards.
 */
#include "ux/ControlDescription.h"

namespace UX {

TClassDescription& ControlDescription()
{
    static const TControl prototype;
    static const TRunTimeField runTime[] = {UX_CONTROL_EVENTS(TControl)};
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description("UX::TControl", TClassDescription::NoArray, sizeof(TControl), &prototype, 1,
                                         {UX_CONTROL_FIELDS(TControl)}, &rules);
    return description;
}

namespace {

// Forces the description into being during static initialisation, even if nothing else asks for
// it.
[[maybe_unused]] const TClassDescription& s_ControlDescription = ControlDescription();

} // namespace

} // namespace UX
