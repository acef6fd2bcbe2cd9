#pragma once
// TInputObject: a focus object of cluster data (type id 26), driven by script
// functions: it wants the focus while its wants-focus value is nonzero, blocks
// its group while its blocks value is nonzero, and leaves its level when its
// cluster unloads. Its scripts (class type 60) run in OnUpdate (with the frame
// time), OnActivate, OnDeactivate and OnInput once a script system supplies
// them; no script class is registered in this program, so images hold the
// script pointers null and the object answers from its two values alone.

#include "engine/input/TInputFocus.h"

#include <cstdint>

class TScript;

class TInputObject final : public TInputFocus
{
public:
    static constexpr uint16_t TypeId = 26;

    int OnUpdate() override { return wantsFocus; }
    int IsExclusive() override { return blocks; }
    int IsPersistent() override { return 0; }
    void OnInput(float dt) override { (void)dt; }

    int32_t reserved = 0;
    TScript* pScriptUpdate = nullptr;
    TScript* pScriptInput = nullptr;
    TScript* pScriptActivate = nullptr;
    TScript* pScriptDeactivate = nullptr;
    int32_t wantsFocus = 0;
    int32_t blocks = 1;
};
