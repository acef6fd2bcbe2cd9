#pragma once
// UX::TEvent: the event of a UX control or effect, a short list of callback
// objects (UX::TEventCallback). Firing calls the ordinary callbacks in the
// order they were assigned, then the last callbacks, each with the sender and
// one argument pointer.
//
// Rules:
// - Events lie inside control records of cluster images, stored zeroed: a
//   zeroed event is empty. Callbacks are assigned at run time.
// - An owner's member function is held once per list: assigning it again
//   logs an error and changes nothing. A list holds at most Capacity
//   (LastCapacity) callbacks; a further one is refused with an error line.
// - The callback objects are the event's own, on the tracked heap, until
//   Release destroys them.
// - Firing reads the count again after every call, so a callback that assigns
//   to its own event sees the new callback run in the same firing.
// Main thread only.

#include "core/system/TrackedMemory.h"
#include "ux/forms/TEventCallback.h"

#include <cstdint>
#include <type_traits>

namespace UX {

class TEvent
{
public:
    static constexpr int Capacity = 4;
    static constexpr int LastCapacity = 2;

    template <class Owner, class Sender, class Argument>
    void Assign(Owner* owner, void (Owner::*function)(Sender*, Argument*))
    {
        _Append(count, aCallback, Capacity, "UX::TEvent::Assign(): error: ", "duplicate event assignation",
                TEventCallback::TObject2<Owner, Sender, Argument>(owner, function));
    }
    template <class Owner, class Sender, class Argument>
    void AssignLast(Owner* owner, void (Owner::*function)(Sender*, Argument*))
    {
        _Append(lastCount, aLastCallback, LastCapacity, "UX::TEvent::AssignLast(): error: ",
                "duplicate event assignation (last)", TEventCallback::TObject2<Owner, Sender, Argument>(owner, function));
    }

    // Assign, unless the list holds that owner's function already: wiring a
    // control may run more than once per load (a part initialised both as a
    // child and as an instance's reference).
    template <class Owner, class Sender, class Argument>
    void AssignOnce(Owner* owner, void (Owner::*function)(Sender*, Argument*))
    {
        const TEventCallback::TObject2<Owner, Sender, Argument> candidate(owner, function);
        for (int i = 0; i < _Held(count, Capacity); ++i)
        {
            const auto* same = dynamic_cast<const TEventCallback::TObject2<Owner, Sender, Argument>*>(aCallback[i]);
            if (same && same->Equals(candidate))
                return;
        }
        Assign(owner, function);
    }
    // AssignLast, unless the last list holds that owner's function already.
    template <class Owner, class Sender, class Argument>
    void AssignLastOnce(Owner* owner, void (Owner::*function)(Sender*, Argument*))
    {
        const TEventCallback::TObject2<Owner, Sender, Argument> candidate(owner, function);
        for (int i = 0; i < _Held(lastCount, LastCapacity); ++i)
        {
            const auto* same = dynamic_cast<const TEventCallback::TObject2<Owner, Sender, Argument>*>(aLastCallback[i]);
            if (same && same->Equals(candidate))
                return;
        }
        AssignLast(owner, function);
    }

    // Calls every ordinary callback, then every last one; null holders are
    // skipped.
    void Fire(void* sender, void* argument);
    // Destroys the callback objects and leaves the event empty.
    void Release();

    // Makes a holder null, destroying a callback object it still held.
    static void _InitSlot(TEventCallback::TObjectBase** holder);

    int32_t reserved = 0;
    int32_t count = 0;
    TEventCallback::TObjectBase* aCallback[Capacity] = {};
    int32_t lastCount = 0;
    TEventCallback::TObjectBase* aLastCallback[LastCapacity] = {};

private:
    template <class TCallback>
    static void _Append(int32_t& listCount, TEventCallback::TObjectBase** list, int capacity, const char* prefix,
                        const char* duplicate, const TCallback& candidate)
    {
        const int held = _Held(listCount, capacity);
        for (int i = 0; i < held; ++i)
        {
            const auto* same = dynamic_cast<const TCallback*>(list[i]);
            if (same && same->Equals(candidate))
            {
                _Refuse(prefix, duplicate);
                return;
            }
        }
        if (TEventCallback::TObjectBase** holder = _NewHolder(listCount, list, capacity, prefix))
            *holder = TrackedNew<TCallback>(candidate);
    }

    // The holders in use of a list, within its capacity.
    static int _Held(int32_t listCount, int capacity);
    static void _Refuse(const char* prefix, const char* text);
    // The next holder of a list, counted and cleared; null (logged) when the
    // list is full.
    static TEventCallback::TObjectBase** _NewHolder(int32_t& listCount, TEventCallback::TObjectBase** list,
                                                     int capacity, const char* prefix);
    static void _FireList(const int32_t& listCount, TEventCallback::TObjectBase* const* list, int capacity,
                          void* sender, void* argument);
};

static_assert(std::is_standard_layout_v<TEvent> && std::is_trivially_copyable_v<TEvent>,
              "events lie in control records as they stand");

} // namespace UX
