#pragma once
// Clipboard text, in an 8-bit (Windows-1252) and a UTF-16 form; either form
// set is readable in both, as on the system the engine was made for. While a
// window system that reaches the desktop's clipboard has installed its hooks
// the texts go there; otherwise the clipboard is a store of this process.
// Main thread only: the texts returned live in one string per form owned by
// the core and are replaced by the next read.

#include <string>

// The clipboard's text, or null when it holds none.
const char* __GetClipboardText();
const char16_t* __GetClipboardTextW();

// Puts a copy of the text on the clipboard; null empties it.
void __SetClipboardText(const char* text);
void __SetClipboardTextW(const char16_t* text);

// The desktop clipboard's access, in UTF-8.
struct TClipboardHooks
{
    // Fills the text and returns true when the clipboard holds text.
    bool (*getText)(std::string& text);
    // Puts the text on the clipboard; null empties it.
    void (*setText)(const char* text);
};

// Routes the clipboard through the hooks (kept by pointer); null returns to
// the in-process store.
void __SetClipboardHooks(const TClipboardHooks* hooks);
