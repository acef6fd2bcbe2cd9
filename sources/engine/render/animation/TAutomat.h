#pragma once
// Automats: small state machines of cluster images. An automat (class type
// 84) holds up to 32 states (type 83) and one active state; each state names
// the scripts run when it becomes active, stops being active and is updated.
// The engine only runs the active state's update script (TAutomatManager);
// scripts and data change the active state.

#include <cstdint>

class TAutomat;
class TClassDescription;
class TScript;

struct TAutomatState
{
    static constexpr uint16_t TypeId = 83;

    int32_t reserved = 0;
    TAutomat* pAutomat = nullptr;
    TScript* pScriptOnActivate = nullptr;
    TScript* pScriptOnDeactivate = nullptr;
    TScript* pScriptOnUpdate = nullptr;

    static TClassDescription& GetDescription();
};

class TAutomat
{
public:
    static constexpr uint16_t TypeId = 84;
    static constexpr int MaxStates = 32;

    TAutomat() = default;
    // Copies the reserved word, the state count and that many states (the
    // count held within 0..MaxStates), the active state and the enabled flag.
    TAutomat(const TAutomat& other);
    TAutomat& operator=(const TAutomat& other);
    ~TAutomat() = default;

    static TClassDescription& GetDescription();

    int32_t reserved = 0;
    // Valid entries of aState.
    int32_t stateCount = 0;
    TAutomatState* aState[MaxStates] = {};
    TAutomatState* pActiveState = nullptr;
    // Zero stops the update script.
    int32_t enabled = 1;
};
