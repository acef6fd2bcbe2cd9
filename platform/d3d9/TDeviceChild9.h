#pragma once
// The reference counting every object made by the device shares. The public
// count is what AddRef and Release report; the first public reference takes a
// reference on the device and the last one gives it back, so a device lives
// while anything it made is referenced. The device's own bindings (a texture
// set on a sampler, a surface set as target) hold private references that
// keep the object alive without keeping the device.

#include "platform/d3d9/D3D9.h"

class TDevice9;

// Non-template half, so the device can hold children of any kind.
class TChild9
{
public:
    explicit TChild9(TDevice9* device) : device(device) {}
    virtual ~TChild9();
    TChild9(const TChild9&) = delete;
    TChild9& operator=(const TChild9&) = delete;

    TDevice9* Device() const { return device; }
    TChild9& Child() { return *this; }
    // Managed resources drop their GL copy (EvictManagedResources).
    void SetManaged();
    virtual void Evict() {}
    ULONG PublicRefs() const { return publicRefs; }

    void AddPrivateRef() { ++_Owner()->privateRefs; }
    void ReleasePrivateRef();
    // Counted by the plain Reset, which refuses while such objects live.
    void SetDefaultPool(bool value) { defaultPool = value; }

    // The public count; the first takes the device, the last gives it back.
    ULONG ExternalAddRef();
    ULONG ExternalRelease();

protected:
    // Objects that belong to another (a texture's level) count on their owner.
    virtual TChild9* _Owner() { return this; }

    TDevice9* device;
    ULONG publicRefs = 0;
    ULONG privateRefs = 0;
    bool defaultPool = false;
    bool managed = false;
};

template <class Interface>
class TDeviceChild9 : public Interface, public TChild9
{
public:
    explicit TDeviceChild9(TDevice9* device) : TChild9(device) {}

    ULONG AddRef() override { return _Owner()->ExternalAddRef(); }
    ULONG Release() override { return _Owner()->ExternalRelease(); }
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (riid == IID_IDirect3DUnknown9 || _Implements(riid))
        {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

protected:
    virtual bool _Implements(REFIID riid) const = 0;
};
