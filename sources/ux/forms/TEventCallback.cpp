/*
 * Gives callbacks their fallback behaviour: a derived class may leave an Execute form out, but
 * calling that form then aborts.
 */
#include "ux/forms/TEventCallback.h"

#include "core/system/Abort.h"

namespace UX {
namespace TEventCallback {

int TObjectBase::IsValid()
{
    return 0;
}

void TObjectBase::Execute(void* /*sender*/, void* /*argument*/)
{
    ABORT("UX::TEventCallback::TObjectBase::Execute", "unimplemented");
}

void TObjectBase::Execute(void* /*argument*/)
{
    ABORT("UX::TEventCallback::TObjectBase::Execute", "unimplemented");
}

} // namespace TEventCallback
} // namespace UX
