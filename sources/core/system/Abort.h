#pragma once
// Fatal errors. A broken invariant or an exhausted fixed capacity ends the
// program through __Abort, which never returns. Callers pass their function's
// text (for template members the instance's full name, e.g.
// "SArray<char,256,0>::SetCount"), the source file and the line; ABORT fills
// in the last two.

[[noreturn]] void __Abort(const char* function, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#define ABORT(function, ...) __Abort((function), __FILE__, __LINE__, __VA_ARGS__)
