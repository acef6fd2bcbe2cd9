#pragma once
// The "Test" manager of this binary, the shipped lists' place for a test's
// script: it hands every pass to the script the run chose before the
// program started (the user script, TUserScript.h, unless a test's own run
// chose another), so that several runs share the one registered manager.
class TTestManager;

namespace ScriptSlot {

// The script that takes the passes of the next run; its flags and tier
// become the slot's.
void Use(TTestManager* script);

} // namespace ScriptSlot
