#pragma once
// UX::TInstance: the code-side object of a form the program drives (the
// front end derives one per form). Each instance registers with the UX
// manager when it is constructed, which numbers it; the instance record of
// the same number in the loaded cluster names the instance's controls, and
// every cluster load binds the instance's references to them and then runs
// OnBound, where the derived class assigns its event callbacks.
//
// Rules: instances are static objects that live as long as the program; the
// derived class declares its references (TLazyReference, in the record's
// order) to the base, and a record's references beyond them are ignored.

#include "core/cluster/TLazyReference.h"
#include "core/system/TName.h"

#include <cstdint>

namespace UX {

class TInstance
{
public:
    // Registers with the UX manager.
    TInstance(TName name, TLazyReference* references = nullptr, int referenceCount = 0);
    virtual ~TInstance() = default;
    TInstance(const TInstance&) = delete;
    TInstance& operator=(const TInstance&) = delete;

    // Runs after every binding.
    virtual void OnBound() {}

    // Binds the references to the instance record of this instance's number
    // and initialises the controls they name.
    void Initialize();

    TName GetName() const { return name; }
    int32_t GetIndex() const { return index; }
    int GetReferenceCount() const { return referenceCount; }
    TLazyReference& GetReference(int i) { return pReferences[i]; }

protected:
    TName name;
    // "Default"; read by nothing.
    TName styleName;
    int32_t index = -1;
    TLazyReference* pReferences;
    int32_t referenceCount;
};

} // namespace UX
