#pragma once
// A dialog's state, kept apart from its drawing: the controls with their
// texts (Windows-1252), visibility, enabled state, selection, list lines and
// rectangles in pixels, and the commands a user gives them. A window (or a
// test's script) runs the model modally on one thread, the dialog's thread.
//
// Other threads never touch the controls directly: Post queues a change for
// the dialog's thread, which applies queued changes in order, and Send runs
// one there and waits for it, as a window system hands messages from a worker
// to the thread that owns the window. Outside a modal run both apply at once.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum TDialogControlKind
{
    ControlStatic,
    ControlPicture,
    ControlEdit,
    ControlPasswordEdit,
    // Read-only, several lines, with a vertical scroll bar.
    ControlMultiLineEdit,
    ControlListBox,
    ControlComboBox,
    ControlProgressBar,
    ControlButton,
};

// Notifications that come with a command.
enum TDialogNotification
{
    NotifyClicked = 0,
    NotifySelectionChanged = 1,
};

struct TDialogRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// Dialog units to pixels for the dialog font (8-point sans serif), rounded.
inline int DialogUnitsToPixelsX(int x) { return (x * 6 + 2) / 4; }
inline int DialogUnitsToPixelsY(int y) { return (y * 13 + 4) / 8; }
// A rectangle given in dialog units.
TDialogRect DialogUnitRect(int x, int y, int width, int height);

struct TDialogControl
{
    // 0 for controls that give no commands.
    int id = 0;
    TDialogControlKind kind = ControlStatic;
    std::string text;
    TDialogRect rect;
    bool shown = true;
    bool enabled = true;
    // List box and combo box.
    std::vector<std::string> lines;
    int selection = -1;
    // Progress bar.
    int rangeLow = 0;
    int rangeHigh = 100;
    int position = 0;
    // Edits: the most characters typing may give; 0 for no limit.
    int textLimit = 0;

    bool CanFocus() const;
};

// A control whose rectangle is given in dialog units.
TDialogControl DialogUnitControl(int id, TDialogControlKind kind, const char* text, int x, int y, int width,
                                 int height);

class TDialogModel
{
public:
    virtual ~TDialogModel() = default;

    // Window title, Windows-1252.
    std::string caption;
    // Client area in pixels.
    int width = 0;
    int height = 0;
    std::vector<TDialogControl> controls;
    // The control that has the focus when the dialog opens; 0 for the first
    // one that can take it.
    int initialFocus = 0;
    // The button Enter presses when the focus is not on a button; 0 for none.
    int defaultButton = 0;

    // Null for an id the dialog does not have.
    TDialogControl* Control(int id);

    // The dialog opened (on the dialog's thread, before it is first drawn).
    virtual void OnOpen() {}
    // A control's command: its id and a TDialogNotification.
    virtual void OnCommand(int id, int notification) = 0;
    // Text a user typed into an edit, already cut to its limit.
    virtual void OnEditChanged(int id, const std::string& text);

    // The modal run. Begin makes the calling thread the dialog's thread.
    void BeginModal();
    void EndModal();
    // Ends the modal run with a result; safe from any thread.
    void End(int result);
    bool Ended() const;
    int Result() const;

    // Queues a change for the dialog's thread (applied at once when called
    // on it or outside a modal run).
    void Post(std::function<void()> change);
    // Runs a change on the dialog's thread and waits until it has run.
    void Send(const std::function<void()>& change);
    // Applies the queued changes in order; the dialog's thread calls it.
    void ApplyPosted();
    // Waits until a change is queued or the dialog ended, at most ms.
    void WaitForPosted(int ms);
    // Counts changes applied, so a view knows when to draw again.
    unsigned ChangeCount() const;

private:
    bool OnDialogThread() const;

    mutable std::mutex lock;
    std::condition_variable posted;
    std::deque<std::function<void()>> queue;
    std::thread::id dialogThread;
    bool modal = false;
    bool ended = false;
    int result = 0;
    unsigned changes = 0;
};

// How a dialog is run modally: a window, or a test's script. Returns the
// dialog's result, or -1 when no window can be made.
using TDialogRunner = std::function<int(TDialogModel*)>;
extern TDialogRunner g_DialogRunner;

// Runs the dialog through the runner; -1 when none is installed.
int __RunDialog(TDialogModel* model);
