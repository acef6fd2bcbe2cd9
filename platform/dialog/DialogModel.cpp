/*
 * Holds a dialog's controls and carries changes from other threads to the one that runs it.
 * BeginModal and EndModal bracket a run, and ApplyPosted empties the queue in between. Post and
 * Send ask OnDialogThread whether to run a change at once or queue it. One mutex guards the queue,
 * the run's state and the change counter, but not the controls.
 */
#include "platform/dialog/DialogModel.h"

TDialogRunner g_DialogRunner;

// Position and size are rounded separately: 1 unit across gives 2 pixels but 2 units give 3, so a
// sum of pixels may differ from the converted sum.
TDialogRect DialogUnitRect(int x, int y, int width, int height)
{
    return TDialogRect{DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(width),
                       DialogUnitsToPixelsY(height)};
}

TDialogControl DialogUnitControl(int id, TDialogControlKind kind, const char* text, int x, int y, int width,
                                 int height)
{
    TDialogControl control;
    control.id = id;
    control.kind = kind;
    control.text = text;
    control.rect = DialogUnitRect(x, y, width, height);
    return control;
}

bool TDialogControl::CanFocus() const
{
    if (!shown || !enabled)
        return false;
    switch (kind)
    {
    case ControlEdit:
    case ControlPasswordEdit:
    case ControlMultiLineEdit:
    case ControlListBox:
    case ControlComboBox:
    case ControlButton:
        return true;
    default:
        return false;
    }
}

TDialogControl* TDialogModel::Control(int id)
{
    // Id 0 matches nothing, since several controls may carry it. The pointer holds only as long as
    // the controls vector is not resized.
    for (TDialogControl& control : controls)
        if (control.id == id && id != 0)
            return &control;
    return nullptr;
}

void TDialogModel::OnEditChanged(int id, const std::string& text)
{
    if (TDialogControl* control = Control(id))
        control->text = text;
}

void TDialogModel::BeginModal()
{
    std::lock_guard<std::mutex> hold(lock);
    dialogThread = std::this_thread::get_id();
    modal = true;
    ended = false;
    result = 0;
}

void TDialogModel::EndModal()
{
    std::deque<std::function<void()>> left;
    {
        std::lock_guard<std::mutex> hold(lock);
        // From here on other threads run their changes themselves. Running the rest of the queue
        // below also releases threads still waiting in Send.
        modal = false;
        left.swap(queue);
    }
    // Changes queued after the end still apply, on this thread.
    for (auto& change : left)
        change();
}

void TDialogModel::End(int value)
{
    std::lock_guard<std::mutex> hold(lock);
    ended = true;
    result = value;
    ++changes;
    posted.notify_all();
}

bool TDialogModel::Ended() const
{
    std::lock_guard<std::mutex> hold(lock);
    return ended;
}

int TDialogModel::Result() const
{
    std::lock_guard<std::mutex> hold(lock);
    return result;
}

bool TDialogModel::OnDialogThread() const
{
    // Reads modal and dialogThread, so the caller must hold the lock.
    return !modal || dialogThread == std::this_thread::get_id();
}

void TDialogModel::Post(std::function<void()> change)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!OnDialogThread())
        {
            queue.push_back(std::move(change));
            posted.notify_all();
            return;
        }
        ++changes;
    }
    // Runs without the lock, since the change may itself call Post, Send or End, which take it.
    change();
}

void TDialogModel::Send(const std::function<void()>& change)
{
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    bool runHere = false;
    {
        std::lock_guard<std::mutex> hold(lock);
        runHere = OnDialogThread();
        if (runHere)
            ++changes;
        else
        {
            // Captures locals by reference, which works because Send does not return until done is
            // set.
            queue.push_back([&] {
                change();
                // Held during the notification, so that Send cannot return and destroy doneSignal
                // in the middle of it.
                std::lock_guard<std::mutex> holdDone(doneLock);
                done = true;
                doneSignal.notify_all();
            });
            posted.notify_all();
        }
    }
    if (runHere)
    {
        change();
        return;
    }
    std::unique_lock<std::mutex> wait(doneLock);
    doneSignal.wait(wait, [&] { return done; });
}

void TDialogModel::ApplyPosted()
{
    for (;;)
    {
        std::function<void()> change;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (queue.empty())
                return;
            change = std::move(queue.front());
            queue.pop_front();
            ++changes;
        }
        change();
    }
}

void TDialogModel::WaitForPosted(int ms)
{
    std::unique_lock<std::mutex> hold(lock);
    // The condition is tested before sleeping, so a change queued earlier is not missed.
    posted.wait_for(hold, std::chrono::milliseconds(ms), [&] { return !queue.empty() || ended; });
}

unsigned TDialogModel::ChangeCount() const
{
    std::lock_guard<std::mutex> hold(lock);
    return changes;
}

int __RunDialog(TDialogModel* model)
{
    if (!g_DialogRunner)
        return -1;
    return g_DialogRunner(model);
}
