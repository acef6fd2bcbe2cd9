#pragma once
// Clipboard text, in an 8-bit (Windows-1252) and a UTF-16 form; either form
// set is readable in both, as on the system the engine was made for. Until a
// window stand-in offers the desktop's clipboard, the clipboard is a store
// of this process. Main thread only: the texts returned live in one string
// per form owned by the core and are replaced by the next read.

// The clipboard's text, or null when it holds none.
const char* __GetClipboardText();
const char16_t* __GetClipboardTextW();

// Puts a copy of the text on the clipboard; null empties it.
void __SetClipboardText(const char* text);
void __SetClipboardTextW(const char16_t* text);
