#pragma once
// TComObject: what every stand-in object behind one COM interface shares. It
// counts references as COM does, safely across threads: one at creation, the
// last Release destroys the object, so whatever an object frees with its last
// reference goes in its destructor. QueryInterface answers through _Answer
// with the interface ids the object is reached by.

#include "platform/win32/WinTypes.h"

#include <atomic>
#include <initializer_list>

template <class Interface>
class TComObject : public Interface
{
public:
    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    TComObject() = default;
    virtual ~TComObject() = default;

    // The object with one more reference when asked for one of the ids;
    // E_NOINTERFACE (and null) for any other, E_POINTER without an out pointer.
    HRESULT _Answer(REFIID asked, void** object, std::initializer_list<IID> ids)
    {
        if (!object)
            return E_POINTER;
        for (const IID& id : ids)
            if (asked == id)
            {
                *object = static_cast<Interface*>(this);
                AddRef();
                return S_OK;
            }
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> references{1};
};
