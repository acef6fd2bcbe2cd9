/*
 * Starts sky elements with identity matrices and builds, on first use, the class descriptions of
 * both sprite records, without a prototype or listed fields.
 */
#include "qgame/atmosphere/TSkyElement.h"

#include "core/cluster/TClassDescription.h"

TSkyElement::TSkyElement() : placement(1.0f), drawing(1.0f)
{
}

TClassDescription& TSkyElement::GetDescription()
{
    static TClassDescription description("TSkyElement", TypeId, sizeof(TSkyElement), nullptr, 0, {});
    return description;
}

TClassDescription& TSkyElementTemplate::GetDescription()
{
    static TClassDescription description("TSkyElementTemplate", TypeId, sizeof(TSkyElementTemplate), nullptr, 0, {});
    return description;
}
