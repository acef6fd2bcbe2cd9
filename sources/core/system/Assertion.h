#pragma once
// Checks of the update program's build that report and go on: a failed check
// logs "<function>() assertion: <expression>" at level 80 and shows the
// system-modal box "Assertion failed" with the lines "function: <function>"
// and "assertion: <expression>"; the caller then carries on safely.

void __AssertionFailed(const char* function, const char* expression);
