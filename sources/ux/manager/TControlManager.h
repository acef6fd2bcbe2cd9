#pragma once
// TControlManager: the array manager of one UX control class. The cluster
// hands it the class's records, which it uses in place and never copies or
// frees; the UX manager walks every control of every class through
// GetCount and GetControl. TControlManagerTemplate makes one per class.

#include "core/cluster/TClassDescription.h"
#include "core/cluster/TClusterHandle.h"
#include "core/cluster/TClusterManager.h"
#include "core/system/TName.h"

#include <cstdint>

namespace UX {
class TControl;
}

class TControlManager : public TClusterManager
{
public:
    // Registers with the cluster registry as the array manager of the class
    // and with the UX manager.
    TControlManager(const char* className, TClassDescription* description);
    ~TControlManager() override;

    TName GetName() override { return className; }
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    int GetCount() const { return count; }
    // The record at index; no bound check.
    UX::TControl* GetControl(int index) const { return _ControlAt(index); }
    uint16_t GetTypeId() const;

    // The control a handle names, through the managers registered with the
    // UX manager; null for the null handle, a class without a control
    // manager or an index outside its array.
    static UX::TControl* FindControl(TClusterHandle handle);

protected:
    virtual UX::TControl* _ControlAt(int index) const = 0;
    // Holds the counts of a record just adopted within their capacities.
    virtual void _ClampLoaded(int index) = 0;

    TName className;
    TClassDescription* pDescription;
    // -1: the array belongs to the cluster image.
    int32_t capacity = 0;
    int32_t count = 0;
    void* pData = nullptr;
};

// The control manager of class T (a UX::TControl record class).
template <class T>
class TControlManagerTemplate : public TControlManager
{
public:
    TControlManagerTemplate(const char* className, TClassDescription* description)
        : TControlManager(className, description)
    {
    }

    T* Get(int index) const { return static_cast<T*>(pData) + index; }

protected:
    UX::TControl* _ControlAt(int index) const override { return Get(index); }
    void _ClampLoaded(int index) override { Get(index)->_ClampLoaded(pDescription->GetName(), index); }
};
