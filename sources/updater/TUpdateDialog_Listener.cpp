#include "updater/TUpdateDialog.h"
#include "updater/UpdateTexts.h"

#include <cstdio>

// Each report is queued to the dialog's thread, so reports from the update
// thread change the dialog in the order they were made.

void TUpdateDialog::OnFile(const char* text)
{
    std::string file = text ? text : "";
    Post([this, file] { currentFile = file; });
}

void TUpdateDialog::OnStatus(int code, const char* text)
{
    std::string detail = text ? text : "";
    const bool hasText = text != nullptr;
    Post([this, code, detail, hasText] { ApplyStatus(code, detail, hasText); });
}

void TUpdateDialog::OnProgress(int stage, float percent)
{
    Post([this, stage, percent] { ApplyProgress(stage, percent); });
}

void TUpdateDialog::ApplyStatus(int code, const std::string& text, bool hasText)
{
    char line[AppendLength + 1];
    if (hasText)
        snprintf(line, sizeof(line), "%s %s (%s)", __ResultText(code), currentFile.c_str(), text.c_str());
    else
        snprintf(line, sizeof(line), "%s %s", __ResultText(code), currentFile.c_str());
    statusLog += line;
    statusLog += "\r\n";
    if (liveStatus)
        SetEditText(std::string(line) + "\r\n");
}

void TUpdateDialog::ApplyProgress(int stage, float percent)
{
    if (stage != lastStage)
    {
        fputs("\r\n", stdout);
        fflush(stdout);
    }
    TDialogControl* progress = Control(UpdateDialogProgress);
    progress->rangeLow = 0;
    progress->rangeHigh = 100;
    progress->position = static_cast<int>(percent);
    char task[AppendLength + 1];
    snprintf(task, sizeof(task), "%s %s", __StageText(stage), currentFile.c_str());
    TDialogControl* line = Control(UpdateDialogTask);
    if (line->text != task)
        line->text = task;
    lastStage = stage;
}
