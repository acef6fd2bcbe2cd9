/*
 * Holds the parts of an event that do not depend on the callback's type, so the assigning
 * templates share them. A new callback gets a cleared holder here, and firing and release walk the
 * same two fixed arrays.
 */
#include "ux/forms/TEvent.h"

#include "core/system/TSystemLog.h"

namespace UX {

// Keeps a count inside its array: with a capacity of 4, -1 becomes 0 and 9 becomes 4.
int TEvent::_Held(int32_t listCount, int capacity)
{
    return listCount < 0 ? 0 : listCount > capacity ? capacity : listCount;
}

void TEvent::_Refuse(const char* prefix, const char* text)
{
    LOG_ERROR(prefix, "%s", text);
}

TEventCallback::TObjectBase** TEvent::_NewHolder(int32_t& listCount, TEventCallback::TObjectBase** list, int capacity,
                                                 const char* prefix)
{
    if (listCount < 0 || listCount >= capacity)
    {
        _Refuse(prefix, "too many callbacks");
        return nullptr;
    }
    // The holder is counted while still null; _Append fills it afterwards, and firing skips nulls.
    TEventCallback::TObjectBase** holder = &list[listCount++];
    _InitSlot(holder);
    return holder;
}

void TEvent::_InitSlot(TEventCallback::TObjectBase** holder)
{
    TrackedDelete(*holder);
    *holder = nullptr;
}

void TEvent::_FireList(const int32_t& listCount, TEventCallback::TObjectBase* const* list, int capacity, void* sender,
                       void* argument)
{
    // The count is read again after every call: a callback may add one.
    for (int i = 0; i < _Held(listCount, capacity); ++i)
    {
        if (list[i])
            list[i]->Execute(sender, argument);
    }
}

void TEvent::Fire(void* sender, void* argument)
{
    _FireList(count, aCallback, Capacity, sender, argument);
    _FireList(lastCount, aLastCallback, LastCapacity, sender, argument);
}

void TEvent::Release()
{
    // Every holder is cleared, not just the counted ones, so no callback object stays behind past
    // a count.
    for (TEventCallback::TObjectBase*& holder : aCallback)
        _InitSlot(&holder);
    for (TEventCallback::TObjectBase*& holder : aLastCallback)
        _InitSlot(&holder);
    reserved = 0;
    count = 0;
    lastCount = 0;
}

} // namespace UX
