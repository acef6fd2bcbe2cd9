#pragma once
// UX::TEffect: an effect of a UX layer. The UX manager updates every effect
// of a layer after routing the mouse and draws it after the layer's
// controls. Effects are owned elsewhere (the manager's own fader, for one)
// and are never destroyed through this interface.

namespace UX {

class TEffect
{
public:
    // Starts the effect of that kind from its beginning.
    virtual void Start(int kind) = 0;
    virtual void Finish() = 0;
    virtual int IsActive() = 0;
    virtual void Update(float frameTime) = 0;
    virtual void Draw() = 0;

protected:
    ~TEffect() = default;
};

} // namespace UX
