#pragma once
// The variables of update data and their expansion in target paths: "$(name)"
// stands for the variable's resolved value.

#include "core/system/templates/DArray.h"
#include "updater/UpdateRecords.h"

class TStream;

// The expansion buffer holds at most this many characters and a terminator.
constexpr int ExpansionBufferSize = 1024;

// Reads count variables (kind, name string, value string), keeping their
// texts as names. 0, or urInvalidUpdateData when the stream ends first.
int __ReadUpdateVariables(int count, TStream* stream, DArray<TUpdateVariable, 0>* variables);

// A text without '$' (or empty) comes back unchanged. Otherwise each
// variable in order replaces every "$(name)" in the text by its resolved
// value, left to right, each search resuming after the inserted value, so a
// later variable also acts on text that an earlier one inserted. The result
// lives in one buffer until the next call. Null, with an error logged, when
// the text or an expansion reaches ExpansionBufferSize characters.
const char* __ExpandVariables(const char* text, const DArray<TUpdateVariable, 0>& variables);
