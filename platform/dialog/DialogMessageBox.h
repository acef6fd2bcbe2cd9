#pragma once
// Message boxes in an SDL box with one OK button, which Enter and Escape
// press too. The texts are Windows-1252.

// True when the box was shown; false ("not seen") when there is no display.
// The style's icon bits (0x10 error, 0x30 warning, else information) pick
// the box's kind.
bool __ShowDialogMessageBox(const char* caption, const char* text, int style);
