#pragma once
// What the built-in console commands share: the checks of a statement's
// parameter count with their console messages, the filter of the listing
// commands, and the look-up of a variable named by a parameter, which the
// resolve pass keeps in the instruction's first cache word.
//
// A command whose count is wrong prints the message and does nothing else,
// in either pass (resolve-pass errors are silent anyway).
//
// The commands are grouped by concern: SystemCommands_Manager.cpp (manager
// systems), _Console.cpp (listing and help), _Variables.cpp (set, reset),
// _Binds.cpp (command binds), _Save.cpp (command_save), _System.cpp (exec,
// terminate, data folder, drivers, compress); ScriptCommands.cpp holds the
// script system's.

#include "core/system/templates/SString.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"

class TVariable;

namespace SystemCommands {

// Exactly expected parameters; otherwise "command does not take %d parameter
// (%d expected)" and false.
bool CheckCount(const TCommandInstruction& instruction, int expected);
// At least minimum parameters; otherwise "command does not take %d
// parameters (at least %d expected)" and false.
bool CheckAtLeast(const TCommandInstruction& instruction, int minimum);

// The filter of a listing command: the first parameter's text when exactly
// one is given, otherwise the empty text, which every name contains.
const char* Filter(const TCommandInstruction& instruction);
// True when text contains filter (an empty filter matches).
bool Contains(const char* text, const char* filter);

// Resolve pass of a command that names a variable in parameter slot: stores
// the variable's position (or -1) in the first cache word.
void ResolveVariable(TCommandInstruction& instruction, int slot);
// Run pass: the variable the cache word names, checked against the
// parameter's name, which is looked up again when the word does not fit (a
// compiled script is only as good as its file). Null after printing
// "'%s': undeclared variable" when there is none.
TVariable* RunVariable(const TCommandInstruction& instruction, int slot);

// Completion of a variable name: prefix + each variable whose name contains
// partial + a blank, described by its value in script form ("^l%s" never
// saved, "^A%s" modified, "[%s]" otherwise).
void CompleteVariables(const char* prefix, const char* partial, TCompletionList& completions,
                       TCompletionList& descriptions);

// What a bind does as one text: the toggled variable's name, or each command
// text in double quotes followed by a blank (the form command_save writes).
using BindText = SString<TCommandManager::MaxBindTexts * (TCommandManager::BindTextCapacity + 2) + 1>;
const char* BindTexts(const TCommandManager::TBind& bind, BindText& text);

} // namespace SystemCommands
