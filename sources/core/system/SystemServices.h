#pragma once
// Small services of the system: sleeping, the error box, the user's name
// and the program's version text.

// Sleeps seconds x 1,000 milliseconds (truncated); nothing for 0 or less.
void __Sleep(float seconds);

// Shows an error to the user and returns when it has been seen. It is always
// written to standard error, "[caption]" and then the text; a window system
// on a desktop shows it there too, through its hook.
void __ShowErrorBox(const char* caption, const char* text);

// The desktop's message box for __ShowErrorBox (texts in the system code
// page); null removes it.
using TErrorBoxHook = void (*)(const char* caption, const char* text);
void __SetErrorBoxHook(TErrorBoxHook hook);

// The user's login name in UTF-16, in a process-wide buffer of 256 units;
// empty when it cannot be found.
const char16_t* __GetUserName();

// The version text compiled into the program, as "1.0.0.0". A program may
// point it at its own text before first use; null means no version.
extern const char* g_FileVersionText;

constexpr int FileVersionSize = 16;

// Copies the program's version text into a buffer of FileVersionSize
// characters (cut to fit) and returns the buffer; "0" when the program has
// no version.
char* __GetFileVersion(char* buffer);
