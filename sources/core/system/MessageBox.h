#pragma once
// Message boxes. Every box the core shows goes through one hook that the
// program installs when it can show boxes (a window toolkit); the hook
// answers whether a user saw the box. Without a hook, or when the hook could
// not show it, the box is written to standard error and to the log as
// "[caption]" and then the text, and the answer is "not seen".

// Style bits, with the values the boxes' callers pass.
enum TMessageBoxStyle
{
    MessageBoxIconError = 0x10,
    MessageBoxIconQuestion = 0x20,
    MessageBoxIconWarning = 0x30,
    MessageBoxIconInformation = 0x40,
    MessageBoxSystemModal = 0x1000,
};

// True when a user saw the box.
using TMessageBoxHook = bool (*)(const char* caption, const char* text, int style);
extern TMessageBoxHook g_MessageBoxHook;

// True when a user saw the box.
bool __ShowMessageBox(const char* caption, const char* text, int style);
