#pragma once
// UX::TEventCallback: the callback objects of UX events (UX::TEvent). A
// callback binds one member function of one owner object; firing calls it
// with the firing control (the sender) and one argument pointer, both
// handed over untyped and given back to the member function as the types
// the callback was made for.
//
// Rules: callback objects live on the tracked heap and are destroyed through
// the virtual destructor (TrackedDelete). The base answers IsValid 0 and its
// Execute operations are fatal "unimplemented"; TObject2 is the one callback
// class. A callback whose owner is null does nothing.

namespace UX {
namespace TEventCallback {

class TObjectBase
{
public:
    virtual ~TObjectBase() = default;
    // Nonzero when the callback has an owner to call.
    virtual int IsValid();
    virtual void Execute(void* sender, void* argument);
    // No callback class takes the argument alone.
    virtual void Execute(void* argument);
};

// A member function of Owner taking the sender as a Sender pointer and the
// argument as an Argument pointer (void for untyped ones).
template <class Owner, class Sender, class Argument>
class TObject2 : public TObjectBase
{
public:
    using TFunction = void (Owner::*)(Sender* sender, Argument* argument);

    TObject2(Owner* owner, TFunction function) : pOwner(owner), function(function) {}

    int IsValid() override { return pOwner != nullptr; }
    using TObjectBase::Execute;
    void Execute(void* sender, void* argument) override
    {
        if (pOwner)
            (pOwner->*function)(static_cast<Sender*>(sender), static_cast<Argument*>(argument));
    }

    // The same owner and member function.
    bool Equals(const TObject2& other) const { return pOwner == other.pOwner && function == other.function; }

private:
    Owner* pOwner;
    TFunction function;
};

} // namespace TEventCallback
} // namespace UX
