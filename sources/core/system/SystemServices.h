#pragma once
// Small services of the system: sleeping, the error box, the user's name
// and the program's version text.

// Sleeps seconds x 1,000 milliseconds (truncated); nothing for 0 or less.
void __Sleep(float seconds);

// Shows a fatal error's box through the message-box hook and returns when it
// has been closed; when no hook shows it, it goes to standard error only
// ("[caption]", then the text), since the report is in the log already.
void __ShowErrorBox(const char* caption, const char* text);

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
