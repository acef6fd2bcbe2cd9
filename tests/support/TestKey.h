#pragma once
// An input the test drives by hand: it is its own driver, and the test sets
// its value and its edge flags; the value goes back to 0 when reset.
#include "core/system/TName.h"
#include "engine/input/TInput.h"

#include <cstdint>

class TTestKey : public TInput
{
public:
    TTestKey() = default;
    explicit TTestKey(const char* keyName) : name(keyName) {}
    const TName* GetName() override { return &name; }
    const TName* GetDriverName() override { return &name; }
    uint32_t* GetFlags() override { return &flags; }
    float GetValue() override { return value; }
    void ResetValue() override { value = 0.0f; }

    TName name;
    uint32_t flags = 0;
    float value = 0.0f;
};
