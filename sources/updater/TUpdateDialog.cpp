#include "updater/TUpdateDialog.h"

#include "core/system/TSystemLog.h"
#include "updater/TUpdateClient.h"
#include "updater/UpdateTexts.h"

#include <cstdio>

TUpdateDialog g_UpdateDialog;

TUpdateDialog::TUpdateDialog() : client(&g_UpdateClient), thread(this)
{
    width = DialogUnitsToPixelsX(316);
    height = DialogUnitsToPixelsY(205);
    controls = {
        DialogUnitControl(0, ControlPicture, "", 0, 0, 317, 37),
        DialogUnitControl(UpdateDialogEdit, ControlMultiLineEdit, "", 7, 41, 302, 72),
        DialogUnitControl(UpdateDialogVersions, ControlListBox, "", 7, 120, 302, 58),
        DialogUnitControl(UpdateDialogTask, ControlStatic, "Task", 7, 151, 302, 8),
        DialogUnitControl(UpdateDialogProgress, ControlProgressBar, "", 7, 163, 302, 14),
        DialogUnitControl(UpdateDialogLanguageLabel, ControlStatic, "Language", 8, 187, 37, 8),
        DialogUnitControl(UpdateDialogLanguage, ControlComboBox, "", 55, 185, 94, 113),
        DialogUnitControl(UpdateDialogUpdate, ControlButton, "Update", 192, 184, 58, 14),
        DialogUnitControl(UpdateDialogCancel, ControlButton, "Cancel", 252, 184, 57, 14),
    };
    initialEditRect = Control(UpdateDialogEdit)->rect;
}

TUpdateDialog::~TUpdateDialog()
{
    if (g_UpdateListener == this)
        g_UpdateListener = nullptr;
}

int TUpdateDialog::DoModal(void*)
{
    const int result = __RunDialog(this);
    if (result < 0)
        LOG_ERROR("", "Update dialog: no window could be made");
    // A dialog closed while an update runs leaves it to finish: stopping it
    // half way would leave the installation half updated.
    thread.WaitUntilDone();
    return result;
}

void TUpdateDialog::Reset()
{
    thread.WaitUntilDone();
    thread.updateReady = 0;
    TUpdateDialog fresh;
    controls = fresh.controls;
    caption.clear();
    currentFile.clear();
    lastStage = -1;
    selectedVersion = -1;
    showAll = 0;
    liveStatus = 0;
    statusLog.clear();
    initialEditRect = fresh.initialEditRect;
}

void TUpdateDialog::OnOpen()
{
    initialEditRect = Control(UpdateDialogEdit)->rect;
    g_UpdateListener = this;
    Fill();
}

void TUpdateDialog::Fill()
{
    g_UpdateListener = this;
    char captionText[300];
    snprintf(captionText, sizeof(captionText), "%s v%s", client->displayName.asChar(),
             client->installedVersion.asChar());
    caption = captionText;

    TDialogControl* task = Control(UpdateDialogTask);
    TDialogControl* language = Control(UpdateDialogLanguage);
    TDialogControl* progress = Control(UpdateDialogProgress);
    TDialogControl* list = Control(UpdateDialogVersions);
    TDialogControl* update = Control(UpdateDialogUpdate);

    task->text.clear();
    language->lines.clear();
    for (int i = 0; i < client->languages.Count(); ++i)
        language->lines.push_back(client->languages[i].asChar());
    // A default outside the list selects nothing.
    const int defaultLanguage = client->defaultLanguage;
    language->selection = defaultLanguage >= 0 && defaultLanguage < client->languages.Count() ? defaultLanguage : -1;

    progress->shown = false;
    task->shown = false;
    task->text.clear();
    language->enabled = true;
    SetEditText("");
    liveStatus = 1;

    AppendToEdit("%s\r\n", __ResultText(client->resultCode));
    list->lines.clear();
    list->selection = -1;
    list->shown = false;

    if (!statusLog.empty())
    {
        SetEditText(statusLog);
        thread.updateReady = 0;
        update->enabled = false;
        return;
    }

    const TUpdateTexts& texts = g_UpdateTexts;
    if (client->resultCode == urUpdateRequired || showAll)
    {
        if (selectedVersion >= 0 && selectedVersion < client->versions.Count())
        {
            const TUpdateVersion& version = client->versions[selectedVersion];
            AppendToEdit(texts.versionDetails.Text(), version.name.asChar(), __VersionKindText(version.kind));
            AppendToEdit(texts.downloadSizeDetails.Text(), version.downloadSize / 1024.0);
            AppendToEdit("%s\r\n", version.description.Text() ? version.description.Text() : "");
            thread.updateReady = 1;
            update->enabled = true;
        }
        if (showAll)
        {
            for (int i = 0; i < client->versions.Count(); ++i)
            {
                const TUpdateVersion& version = client->versions[i];
                char line[AppendLength + 1];
                snprintf(line, sizeof(line), texts.versionLine.Text(), version.name.asChar(),
                         __VersionKindText(version.kind), version.downloadSize / 1024.0);
                list->lines.push_back(line);
            }
            list->selection = selectedVersion >= 0 && selectedVersion < client->versions.Count() ? selectedVersion : -1;
            list->shown = true;
            return;
        }
    }
    else
    {
        update->enabled = false;
    }
    SizeEdit(list->rect.height);
}

void TUpdateDialog::SizeEdit(int extraHeight)
{
    TDialogRect& rect = Control(UpdateDialogEdit)->rect;
    rect.width = initialEditRect.width;
    rect.height = initialEditRect.height + extraHeight + 5;
}

void TUpdateDialog::OnCommand(int id, int notification)
{
    switch (id)
    {
    case UpdateDialogUpdate:
        Control(UpdateDialogUpdate)->enabled = false;
        PrepareUpdateDisplay();
        thread.Start(TUpdateThread::StackSize);
        break;
    case UpdateDialogCancel:
        End(UpdateDialogCancel);
        break;
    case UpdateDialogLanguage:
        if (notification == NotifySelectionChanged)
            ChooseLanguage();
        break;
    case UpdateDialogVersions:
        if (notification == NotifySelectionChanged)
            ChooseVersion();
        break;
    default:
        break;
    }
}

void TUpdateDialog::ChooseLanguage()
{
    TDialogControl* language = Control(UpdateDialogLanguage);
    const int position = language->selection;
    if (position >= 0 && position < client->languages.Count())
    {
        client->language = client->languages[position];
        if (client->language == TName("Deutsch"))
            __InitializeGermanTexts();
        else
            __InitializeEnglishTexts();
        if (TUpdateClient::Request(client) == 0)
            Fill();
    }
    language->selection = position;
}

void TUpdateDialog::ChooseVersion()
{
    TDialogControl* list = Control(UpdateDialogVersions);
    const int position = list->selection;
    if (position >= 0 && position < client->versions.Count())
        selectedVersion = position;
    Fill();
    list->selection = position;
}

void TUpdateDialog::PrepareUpdateDisplay()
{
    TDialogControl* progress = Control(UpdateDialogProgress);
    progress->shown = true;
    progress->rangeLow = 0;
    progress->rangeHigh = 1;
    progress->position = 0;
    TDialogControl* task = Control(UpdateDialogTask);
    task->shown = true;
    task->text.clear();
    Control(UpdateDialogVersions)->shown = false;
    Control(UpdateDialogLanguage)->enabled = false;
    SizeEdit(task->rect.height);
}

void TUpdateDialog::FinishUpdateDisplay()
{
    Control(UpdateDialogProgress)->shown = false;
    TDialogControl* task = Control(UpdateDialogTask);
    task->shown = false;
    task->text.clear();
    Control(UpdateDialogLanguage)->enabled = true;
}

void TUpdateDialog::AppendToEdit(const char* format, ...)
{
    char text[AppendLength + 1];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    std::string whole = Control(UpdateDialogEdit)->text;
    whole += text;
    whole += "\r\n";
    SetEditText(whole);
}

void TUpdateDialog::SetEditText(const std::string& text)
{
    std::string kept = text;
    if (static_cast<int>(kept.size()) > EditLimit)
    {
        // Keep the newest text: drop whole lines from the start, or cut a
        // single line that alone is too long.
        size_t start = kept.size() - EditLimit;
        const size_t lineStart = kept.find('\n', start > 0 ? start - 1 : 0);
        if (lineStart != std::string::npos && lineStart + 1 < kept.size())
            start = lineStart + 1;
        kept.erase(0, start);
    }
    Control(UpdateDialogEdit)->text = std::move(kept);
}
