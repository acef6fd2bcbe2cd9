/*
 * Ends an object's life only when both counts are zero, whichever falls last, and keeps the
 * device's tracking in step.
 */
#include "platform/d3d9/TDeviceChild9.h"

#include "platform/d3d9/TDevice9.h"

ULONG TChild9::ExternalAddRef()
{
    if (++publicRefs == 1)
    {
        device->AddRef();
        if (defaultPool)
            device->CountDefaultPool(1);
    }
    return publicRefs;
}

ULONG TChild9::ExternalRelease()
{
    if (publicRefs == 0)
        return 0;
    const ULONG left = --publicRefs;
    if (left == 0)
    {
        // Copied because the delete below ends this object. Its destructor may still call Untrack,
        // so the device is released last.
        TDevice9* owner = device;
        if (defaultPool)
            owner->CountDefaultPool(-1);
        if (privateRefs == 0)
            delete this;
        owner->Release();
    }
    return left;
}

void TChild9::ReleasePrivateRef()
{
    TChild9* owner = _Owner();
    if (--owner->privateRefs == 0 && owner->publicRefs == 0)
        delete owner;
}

TChild9::~TChild9()
{
    if (managed)
        device->Untrack(this);
}

void TChild9::SetManaged()
{
    managed = true;
    device->Track(this);
}
