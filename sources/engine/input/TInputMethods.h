#pragma once
// TInputMethods: an input listener, or the capture. Listeners registered with
// the input manager hear every event a driver reports and get a tick each
// frame before the focus walk. The capture (at most one at a time) receives
// the next input that a driver reports as pressed instead of the game; the
// console's record and echo commands use it. Every operation does nothing by
// default.

#include "engine/input/TInputBind.h"

class TInput;

class TInputMethods
{
public:
    virtual ~TInputMethods() = default;

    // The input just pressed while this object is the capture; the answer
    // goes back to the driver.
    virtual int OnCapture(TInput* input)
    {
        (void)input;
        return 0;
    }
    virtual void OnInputEvent(const TInputBind& event) { (void)event; }
    virtual void OnFrame() {}
};
