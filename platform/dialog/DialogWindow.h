#pragma once
// Runs a dialog model in an SDL window: the model is drawn into a canvas in
// software and shown in the window; mouse, keys and typed text become the
// model's commands and edit changes. Everything here runs on the dialog's
// thread.

#include "platform/dialog/DialogCanvas.h"
#include "platform/dialog/DialogModel.h"
#include "platform/dialog/DialogPainter.h"

#include <SDL.h>

#include <string>

class TDialogWindow
{
public:
    TDialogWindow() = default;
    ~TDialogWindow() { Close(); }
    TDialogWindow(const TDialogWindow&) = delete;
    TDialogWindow& operator=(const TDialogWindow&) = delete;

    // Opens a window of the model's size, centred and raised, and opens the
    // model. False, with SDL's reason on standard error, when video does not
    // start or no window can be made; the model is then not opened.
    bool Open(TDialogModel* model);
    // Ends the model's modal run and closes the window.
    void Close();
    // Applies changes queued for the dialog, handles the events that arrive
    // within waitMs and draws the dialog again when anything changed.
    void Pump(int waitMs);

    const TDialogCanvas& Canvas() const { return canvas; }
    SDL_Window* Window() const { return window; }
    uint32_t WindowId() const { return window ? SDL_GetWindowID(window) : 0; }
    const TDialogViewState& View() const { return view; }

private:
    void HandleEvent(const SDL_Event& event);
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);
    void Wheel(int lines);
    void KeyDown(const SDL_Keysym& key);
    void TypeText(const char* utf8);
    void EditKey(TDialogControl& control, SDL_Keycode key);
    void MoveFocus(int direction);
    void MoveSelection(int index, int step);
    void Command(int index, int notification);
    int HitTest(int x, int y) const;
    int CaretOf(int index) const;
    void Redraw();

    TDialogModel* model = nullptr;
    SDL_Window* window = nullptr;
    bool videoStarted = false;
    TDialogCanvas canvas;
    TDialogViewState view;
    int pressedIndex = -1;
    int mouseX = 0;
    int mouseY = 0;
    unsigned drawnChanges = ~0u;
    bool dirty = true;
    std::string shownCaption;
};

// The window runner: opens a window for the model and runs it until it
// ends; -1 when no window can be made.
int __RunDialogWindow(TDialogModel* model);
// Makes windows the way dialogs run (g_DialogRunner).
void __InstallDialogWindows();
