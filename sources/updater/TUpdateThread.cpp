/*
 * Carries one offered version from download to result box on a worker thread. Run claims the offer
 * through updateReady, has the dialog prepare its display, downloads, shows the outcome, and then
 * has the display finished before it ends the dialog.
 */
#include "updater/TUpdateThread.h"

#include "core/system/MessageBox.h"
#include "updater/TUpdateClient.h"
#include "updater/TUpdateDialog.h"
#include "updater/UpdateTexts.h"

#include <chrono>
#include <thread>

TUpdateThread::TUpdateThread(TUpdateDialog* owner) : dialog(owner) { _SetName(""); }

TUpdateThread::~TUpdateThread() { WaitUntilDone(); }

void TUpdateThread::WaitUntilDone()
{
    while (IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void TUpdateThread::Run()
{
    // Test and clear are one atomic step, so of two competing starts only one goes on.
    if (updateReady.exchange(0) == 0)
        return;
    dialog->Post([this] { dialog->PrepareUpdateDisplay(); });

    TUpdateClient* client = dialog->client;
    const int index = dialog->selectedVersion;
    // An index outside the version list keeps this value, so the box reports a failure.
    int result = urUpdateError;
    if (index >= 0 && index < client->versions.Count())
        result = TUpdateClient::Download(client, client->versions[index]);

    // The box belongs to the dialog's thread; this thread waits for it.
    dialog->Send([result] {
        const TUpdateTexts& texts = g_UpdateTexts;
        __ShowMessageBox(texts.updateCaption.Text(),
                         result != 0 ? texts.updateFailed.Text() : texts.updateCompleted.Text(),
                         MessageBoxIconInformation | MessageBoxSystemModal);
    });
    dialog->Post([this] { dialog->FinishUpdateDisplay(); });
    dialog->End(0);
}
