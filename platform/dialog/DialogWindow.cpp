/*
 * Turns SDL events for one window into calls on a dialog model and paints the model back into that
 * window. Open starts video, makes the window and opens the model; Pump then handles events and
 * redraws until the model has ended, and Close undoes what Open did. HandleEvent passes events to
 * the mouse, wheel, key and text handlers, which share the focus, carets, scroll positions and
 * open combo box kept in view. Commands and new edit text go to the model through OnCommand and
 * OnEditChanged. The dirty flag and the model's change count together decide whether Redraw does
 * any work.
 */
#include "platform/dialog/DialogWindow.h"

#include "platform/dialog/Cp1252.h"
#include "platform/dialog/DialogFont.h"
#include "platform/dialog/DialogVideo.h"

#include <algorithm>
#include <cstdio>

bool TDialogWindow::Open(TDialogModel* dialog)
{
    if (!__DialogVideoStart())
        return false;
    videoStarted = true;
    shownCaption = dialog->caption;
    window = SDL_CreateWindow(Cp1252ToUtf8(dialog->caption).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              dialog->width, dialog->height, SDL_WINDOW_SHOWN);
    if (!window)
    {
        fprintf(stderr, "Dialog: no window (%s)\n", SDL_GetError());
        __DialogVideoStop();
        videoStarted = false;
        return false;
    }
    // The model is stored only once the window exists. Close calls EndModal whenever model is set,
    // so a failed Open must leave it null.
    model = dialog;
    canvas.Resize(dialog->width, dialog->height);
    view = TDialogViewState();
    model->BeginModal();
    model->OnOpen();
    // The focus is looked for after OnOpen, so it is chosen from the controls as OnOpen leaves
    // them. An initialFocus of 0 takes the first control that can have the focus; when no control
    // qualifies, focusIndex stays -1.
    for (int i = 0; i < static_cast<int>(model->controls.size()); ++i)
        if (model->controls[i].CanFocus() && (model->initialFocus == 0 || model->controls[i].id == model->initialFocus))
        {
            view.focusIndex = i;
            break;
        }
    SDL_RaiseWindow(window);
    SDL_StartTextInput();
    dirty = true;
    Redraw();
    return true;
}

// Each step tests and clears its own field, so closing twice, or closing after a failed Open, does
// nothing more. The window goes before video stops, since it belongs to the video subsystem.
void TDialogWindow::Close()
{
    if (model)
    {
        model->EndModal();
        model = nullptr;
    }
    if (window)
    {
        SDL_StopTextInput();
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (videoStarted)
    {
        __DialogVideoStop();
        videoStarted = false;
    }
}

// Blocks for at most waitMs until a first event comes, then drains the queue without waiting.
// Posted changes are applied before the wait and again before drawing, so those that arrive
// meanwhile show in the same pass.
void TDialogWindow::Pump(int waitMs)
{
    if (!model)
        return;
    model->ApplyPosted();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, waitMs))
    {
        HandleEvent(event);
        // Checked before each further event, because the one just handled may have ended the
        // dialog; the rest then stay in SDL's queue.
        while (model && !model->Ended() && SDL_PollEvent(&event))
            HandleEvent(event);
    }
    if (model)
    {
        model->ApplyPosted();
        Redraw();
    }
}

void TDialogWindow::Redraw()
{
    const unsigned changes = model->ChangeCount();
    if (!dirty && changes == drawnChanges)
        return;
    dirty = false;
    drawnChanges = changes;
    if (model->caption != shownCaption)
    {
        shownCaption = model->caption;
        SDL_SetWindowTitle(window, Cp1252ToUtf8(shownCaption).c_str());
    }
    __PaintDialog(canvas, *model, view);
    // Fetched for each drawing and not kept, since SDL invalidates a window's surface when the
    // window is resized.
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target)
        return;
    // The surface only wraps the canvas's pixels: nothing is copied, and freeing it below leaves
    // the canvas intact. The pitch is in bytes, so a canvas 300 pixels wide has rows of 1200.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(canvas.Pixels()), canvas.Width(),
                                                             canvas.Height(), 32, canvas.Width() * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (source)
    {
        SDL_BlitSurface(source, nullptr, target, nullptr);
        SDL_FreeSurface(source);
        SDL_UpdateWindowSurface(window);
    }
}

void TDialogWindow::HandleEvent(const SDL_Event& event)
{
    const uint32_t id = WindowId();
    switch (event.type)
    {
    case SDL_QUIT:
        Command(-1, NotifyClicked);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID != id)
            break;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            Command(-1, NotifyClicked);
        // Any event of this window, such as being uncovered, forces a repaint even when the model
        // has not changed.
        dirty = true;
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.windowID == id)
            mouseX = event.motion.x, mouseY = event.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT)
            MouseDown(event.button.x, event.button.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT)
            MouseUp(event.button.x, event.button.y);
        break;
    case SDL_MOUSEWHEEL:
        // SDL counts turns away from the user as positive, while scrollTops grows downwards, hence
        // the minus. One notch away gives -3 lines.
        if (event.wheel.windowID == id)
            Wheel(-event.wheel.y * 3);
        break;
    case SDL_KEYDOWN:
        if (event.key.windowID == id)
            KeyDown(event.key.keysym);
        break;
    case SDL_TEXTINPUT:
        if (event.text.windowID == id)
            TypeText(event.text.text);
        break;
    default:
        break;
    }
}

// Searches from the last control to the first because later ones are painted over earlier ones, so
// the topmost wins. Disabled controls are found too; callers check enabled themselves.
int TDialogWindow::HitTest(int x, int y) const
{
    for (int i = static_cast<int>(model->controls.size()) - 1; i >= 0; --i)
    {
        const TDialogControl& control = model->controls[i];
        if (!control.shown)
            continue;
        TDialogRect rect = control.rect;
        // Only the closed field counts, whatever height the control's rectangle has; clicks in the
        // open list are dealt with in MouseDown before it gets here.
        if (control.kind == ControlComboBox)
            rect.height = DialogLook::ComboFieldHeight;
        if (rect.Contains(x, y))
            return i;
    }
    return -1;
}

void TDialogWindow::MouseDown(int x, int y)
{
    mouseX = x;
    mouseY = y;
    dirty = true;
    // While a list is open it takes the click, wherever it lands: the list closes, and the control
    // under the pointer gets nothing.
    if (view.openCombo >= 0)
    {
        const int comboIndex = view.openCombo;
        TDialogControl& combo = model->controls[comboIndex];
        const TDialogRect list = ComboListRect(combo);
        view.openCombo = -1;
        if (list.Contains(x, y))
        {
            const int line = (y - list.y - 1) / DialogListLineHeight();
            if (line >= 0 && line < static_cast<int>(combo.lines.size()))
            {
                combo.selection = line;
                // Sent even when the chosen line was already selected, unlike in a list box.
                Command(comboIndex, NotifySelectionChanged);
            }
        }
        return;
    }
    const int index = HitTest(x, y);
    if (index < 0)
        return;
    TDialogControl& control = model->controls[index];
    if (!control.enabled)
        return;
    if (control.CanFocus())
        view.focusIndex = index;
    switch (control.kind)
    {
    case ControlButton:
        // Pressing only remembers the button; the command is sent by MouseUp.
        pressedIndex = index;
        break;
    case ControlComboBox:
        view.openCombo = index;
        break;
    case ControlListBox:
    {
        // Counts lines from the first one shown, then adds the scroll position to get the index in
        // the whole list.
        const int line = (y - control.rect.y - 1) / DialogListLineHeight() + view.scrollTops[index];
        if (line >= 0 && line < static_cast<int>(control.lines.size()) && line != control.selection)
        {
            control.selection = line;
            Command(index, NotifySelectionChanged);
        }
        break;
    }
    case ControlEdit:
    case ControlPasswordEdit:
    {
        // The caret goes to the character boundary nearest the click.
        TDialogFont* font = TDialogFont::Get();
        const std::u32string shown = EditDisplayText(control);
        // The end of the text is the default, kept for a click to the right of the text or when
        // there is no font to measure with.
        int caret = static_cast<int>(shown.size());
        for (int i = 0; font && i <= static_cast<int>(shown.size()); ++i)
            if (control.rect.x + 3 + font->Width(shown.substr(0, i)) >= x)
            {
                caret = i;
                break;
            }
        view.carets[index] = caret;
        break;
    }
    default:
        break;
    }
}

// A click counts only when press and release hit the same control, so dragging off a button
// cancels it. Enabled is tested again because the model may have changed in between.
void TDialogWindow::MouseUp(int x, int y)
{
    const int pressed = pressedIndex;
    pressedIndex = -1;
    if (pressed >= 0 && HitTest(x, y) == pressed && model->controls[pressed].enabled)
        Command(pressed, NotifyClicked);
}

void TDialogWindow::Wheel(int lines)
{
    int index = HitTest(mouseX, mouseY);
    if (index < 0)
        index = view.focusIndex;
    if (index < 0)
        return;
    const TDialogControl& control = model->controls[index];
    int count = 0;
    // Wrapped lines are counted, not line breaks. A control 300 pixels wide wraps at 300 - 6 - 17
    // = 277.
    if (control.kind == ControlMultiLineEdit)
        count = static_cast<int>(WrapDialogText(control.text, control.rect.width - 6 - DialogLook::ScrollBarWidth).size());
    else if (control.kind == ControlListBox)
        count = static_cast<int>(control.lines.size());
    else
        return;
    // The last line can be scrolled up to the top but no further: with 10 lines, 8 + 3 becomes 9.
    // An empty control stays at 0.
    view.scrollTops[index] = std::clamp(view.scrollTops[index] + lines, 0, std::max(0, count - 1));
    dirty = true;
}

void TDialogWindow::Command(int index, int notification)
{
    dirty = true;
    // The window's close box and the quit request act as Cancel.
    const int id = index >= 0 ? model->controls[index].id : 2;
    model->OnCommand(id, notification);
}

void TDialogWindow::MoveFocus(int direction)
{
    const int count = static_cast<int>(model->controls.size());
    int index = view.focusIndex;
    for (int step = 0; step < count; ++step)
    {
        // Steps around the table with wrap-around; adding count keeps the sum from going negative.
        // With 5 controls and no focus, forward gives (-1 + 1 + 5) % 5 = 0 and backward (0 - 1 +
        // 5) % 5 = 4. After count steps without a match the focus stays where it was.
        index = ((index < 0 ? (direction > 0 ? -1 : 0) : index) + direction + count) % count;
        if (model->controls[index].CanFocus() && model->controls[index].kind != ControlMultiLineEdit)
        {
            view.focusIndex = index;
            break;
        }
    }
    dirty = true;
}

void TDialogWindow::MoveSelection(int index, int step)
{
    TDialogControl& control = model->controls[index];
    const int count = static_cast<int>(control.lines.size());
    if (count == 0)
        return;
    // Stops at both ends without wrapping, and a step that changes nothing sends no notification.
    const int next = std::clamp(control.selection + step, 0, count - 1);
    if (next == control.selection)
        return;
    control.selection = next;
    Command(index, NotifySelectionChanged);
}

// An edit without a stored caret has it at the end of its text. The clamp matters when the model
// has put in a shorter text since the caret was stored.
int TDialogWindow::CaretOf(int index) const
{
    const auto found = view.carets.find(index);
    const int length = static_cast<int>(model->controls[index].text.size());
    return found == view.carets.end() ? length : std::clamp(found->second, 0, length);
}

void TDialogWindow::KeyDown(const SDL_Keysym& key)
{
    dirty = true;
    const int focus = view.focusIndex;
    TDialogControl* focused = focus >= 0 ? &model->controls[focus] : nullptr;
    // A control that can no longer take the focus gets no keys; Return then goes to the default
    // button.
    if (focused && !focused->CanFocus())
        focused = nullptr;
    switch (key.sym)
    {
    case SDLK_TAB:
        view.openCombo = -1;
        MoveFocus((key.mod & KMOD_SHIFT) ? -1 : 1);
        return;
    case SDLK_ESCAPE:
        // Escape closes an open list first and cancels only at the next press. A dialog without a
        // control 2 still receives the command, but a disabled one blocks it.
        if (view.openCombo >= 0)
            view.openCombo = -1;
        else if (TDialogControl* cancel = model->Control(2); !cancel || cancel->enabled)
            model->OnCommand(2, NotifyClicked);
        return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        view.openCombo = -1;
        // A focused button takes precedence over the default button.
        if (focused && focused->kind == ControlButton)
            Command(focus, NotifyClicked);
        else if (TDialogControl* button = model->Control(model->defaultButton); button && button->enabled)
            model->OnCommand(button->id, NotifyClicked);
        return;
    case SDLK_SPACE:
        // In an edit the blank arrives separately as a text input event, so nothing is inserted
        // here.
        if (focused && focused->kind == ControlButton)
            Command(focus, NotifyClicked);
        return;
    default:
        break;
    }
    if (!focused)
        return;
    if (focused->kind == ControlEdit || focused->kind == ControlPasswordEdit)
        EditKey(*focused, key.sym);
    else if (focused->kind == ControlListBox || focused->kind == ControlComboBox)
    {
        if (key.sym == SDLK_UP)
            MoveSelection(focus, -1);
        else if (key.sym == SDLK_DOWN)
            MoveSelection(focus, 1);
    }
    else if (focused->kind == ControlMultiLineEdit)
    {
        if (key.sym == SDLK_UP || key.sym == SDLK_DOWN)
            Wheel(key.sym == SDLK_UP ? -1 : 1);
    }
}

// Edits a copy of the text and hands the result to the model; the control's own text is not
// written here. With "abc" and the caret at 2, Backspace yields "ac" and caret 1.
void TDialogWindow::EditKey(TDialogControl& control, SDL_Keycode key)
{
    // The index comes from the element's address, so control must be a reference into
    // model->controls, not a copy.
    const int index = static_cast<int>(&control - model->controls.data());
    int caret = CaretOf(index);
    std::string text = control.text;
    switch (key)
    {
    case SDLK_BACKSPACE:
        if (caret > 0)
            text.erase(--caret, 1);
        break;
    case SDLK_DELETE:
        if (caret < static_cast<int>(text.size()))
            text.erase(caret, 1);
        break;
    case SDLK_LEFT:
        caret = std::max(0, caret - 1);
        break;
    case SDLK_RIGHT:
        caret = std::min(static_cast<int>(text.size()), caret + 1);
        break;
    case SDLK_HOME:
        caret = 0;
        break;
    case SDLK_END:
        caret = static_cast<int>(text.size());
        break;
    default:
        return;
    }
    view.carets[index] = caret;
    if (text != control.text)
        model->OnEditChanged(control.id, text);
}

void TDialogWindow::TypeText(const char* utf8)
{
    const int focus = view.focusIndex;
    if (focus < 0)
        return;
    TDialogControl& control = model->controls[focus];
    if ((control.kind != ControlEdit && control.kind != ControlPasswordEdit) || !control.enabled)
        return;
    std::string typed = Utf8ToCp1252(utf8);
    // Cuts the input to the room left: with a limit of 10 and 8 characters present, 2 of 5 typed
    // ones remain. A text already past its limit takes none, and a limit of 0 means no limit.
    if (control.textLimit > 0)
        typed.resize(std::min<size_t>(typed.size(),
                                      std::max<int>(0, control.textLimit - static_cast<int>(control.text.size()))));
    if (typed.empty())
        return;
    const int caret = CaretOf(focus);
    std::string text = control.text;
    text.insert(static_cast<size_t>(caret), typed);
    view.carets[focus] = caret + static_cast<int>(typed.size());
    model->OnEditChanged(control.id, text);
    dirty = true;
}

int __RunDialogWindow(TDialogModel* model)
{
    TDialogWindow window;
    if (!window.Open(model))
        return -1;
    // The short wait bounds how long posted changes lie unapplied while no events come.
    while (!model->Ended())
        window.Pump(10);
    window.Close();
    return model->Result();
}

void __InstallDialogWindows() { g_DialogRunner = __RunDialogWindow; }
