#pragma once
// The tests' input driver: a plug-in like the real drivers, whose inputs the
// tests set by hand and whose hooks count their calls.
#include "core/system/TName.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputDriver.h"

#include <memory>
#include <string>
#include <vector>

class TTestInput : public TInput
{
public:
    TTestInput(const char* name, const TName* driverName) : name(name), driverName(driverName) {}

    const TName* GetName() override { return &name; }
    const TName* GetDriverName() override { return driverName; }
    uint32_t* GetFlags() override { return &flags; }
    float GetValue() override { return value; }
    void ResetValue() override { value = 0.0f; }

    // A driver's update: the edges of this frame, then the new value.
    void Set(float newValue)
    {
        flags &= ~(FlagPressed | FlagReleased);
        if (value == 0.0f && newValue != 0.0f)
            flags |= FlagPressed;
        if (value != 0.0f && newValue == 0.0f)
            flags |= FlagReleased;
        value = newValue;
    }

    TName name;
    const TName* driverName;
    uint32_t flags = 0;
    float value = 0.0f;
};

class TTestInputDriver : public TInputDriver
{
public:
    // Makes and registers one input per name.
    explicit TTestInputDriver(std::vector<std::string> inputNames = {});

    const TName* GetDriverName() override { return &driverName; }
    int InitializeDriver() override;
    void FinalizeDriver() override { ++finalizeCalls; }
    int UpdateDriver() override;
    void ProcessMessages() override { ++processCalls; }

    TTestInput* Input(int index) { return inputs[index].get(); }

    TName driverName{"Test input driver"};
    int initializeResult = 0;
    int initializeCalls = 0;
    int finalizeCalls = 0;
    int updateCalls = 0;
    int processCalls = 0;
    // Written by UpdateDriver, to see the manager's order within a frame.
    std::vector<std::string>* journal = nullptr;
    std::vector<std::unique_ptr<TTestInput>> inputs;
};
