#pragma once
// The class descriptions of the input manager's cluster records, made on
// first use so that the manager's constructor can register its arrays during
// the first stage of static initialisation.

#include "core/cluster/TClassDescription.h"

TClassDescription& InputActionDescription();
TClassDescription& InputActionGroupDescription();
TClassDescription& InputCursorDescription();
TClassDescription& InputObjectDescription();
