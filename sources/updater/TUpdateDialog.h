#pragma once
// TUpdateDialog: the main dialog. It shows the host's description of the
// installation, offers a version and a language, and runs the update on its
// thread with a progress bar. It is also the current TUpdateListener: status
// lines go to its status log, and once the dialog has been filled, to its
// edit. Listener calls may come from any thread; they change the dialog on
// its own thread, in order.

#include "platform/dialog/DialogModel.h"
#include "updater/TUpdateListener.h"
#include "updater/TUpdateThread.h"

#include <cstdarg>
#include <string>

class TUpdateClient;

// Control ids of the main dialog.
enum TUpdateDialogControl
{
    UpdateDialogCancel = 2,
    UpdateDialogProgress = 1001,
    UpdateDialogTask = 1005,
    UpdateDialogUpdate = 1006,
    UpdateDialogLanguageLabel = 1007,
    UpdateDialogLanguage = 1008,
    UpdateDialogVersions = 1009,
    UpdateDialogEdit = 1020,
};

class TUpdateDialog : public TDialogModel, public TUpdateListener
{
public:
    // The most characters one append adds before its line break.
    static constexpr int AppendLength = 4095;
    // The most characters the edit holds.
    static constexpr int EditLimit = 8192;

    TUpdateDialog();
    ~TUpdateDialog() override;

    TUpdateClient* client;
    // Set by OnFile.
    std::string currentFile;
    int lastStage = -1;
    // Index into the client's version list.
    int selectedVersion = -1;
    // Every version is offered for choice.
    int showAll = 0;
    // Status reports also replace the edit's text.
    int liveStatus = 0;
    std::string statusLog;
    TDialogRect initialEditRect;
    TUpdateThread thread;

    // Runs the dialog until it ends; returns at once (an error line logged)
    // when no window can be made. The update thread has ended on return.
    int DoModal(void* parent = nullptr);
    // Refreshes the dialog from the client's description.
    void Fill();
    // The state of a dialog never shown.
    void Reset();

    void OnOpen() override;
    void OnCommand(int id, int notification) override;

    void OnFile(const char* text) override;
    void OnStatus(int code, const char* text) override;
    void OnProgress(int stage, float percent) override;

    // The progress bar and task line shown, the list hidden, the language
    // locked, the edit reaching down to the task line.
    void PrepareUpdateDisplay();
    // The progress bar and task line hidden, the language free again.
    void FinishUpdateDisplay();

    // Adds a formatted text (at most AppendLength characters) and "\r\n" to
    // the edit. Past EditLimit the oldest whole lines go.
    void AppendToEdit(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetEditText(const std::string& text);

private:
    void ApplyStatus(int code, const std::string& text, bool hasText);
    void ApplyProgress(int stage, float percent);
    void ChooseLanguage();
    void ChooseVersion();
    void SizeEdit(int extraHeight);
};

extern TUpdateDialog g_UpdateDialog;
