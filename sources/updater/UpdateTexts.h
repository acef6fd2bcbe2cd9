#pragma once
// The update program's text table: every text it shows, in English or in
// German, as Windows-1252 bytes. The table starts English; the language
// choice of the main dialog switches it.

#include "updater/TString.h"
#include "updater/TUpdateResult.h"

constexpr int UpdateStageCount = 7;
constexpr int VersionKindCount = 6;

struct TUpdateTexts
{
    // By TUpdateResult code; 24 stays empty.
    TString results[UpdateResultCount];
    // By stage of TUpdateListener::OnProgress.
    TString stages[UpdateStageCount];
    // By kind of a TUpdateVersion.
    TString kinds[VersionKindCount];
    // "Version %s %s.\r\n": a version's name and kind text.
    TString versionDetails;
    // "Download size %.0fkb.\r\n": kilobytes.
    TString downloadSizeDetails;
    // A line of the version list: name, kind text, kilobytes.
    TString versionLine;
    TString updateCaption;
    TString connectionErrorCaption;
    TString updateFailed;
    TString updateCompleted;
    TString serviceEnabled;
    TString serviceDisabled;
};

extern TUpdateTexts g_UpdateTexts;

void __InitializeEnglishTexts();
void __InitializeGermanTexts();

// A result code's text; "" for a code outside the table.
const char* __ResultText(int code);
// A version kind's text; "" for a kind outside the table.
const char* __VersionKindText(int kind);
// A progress stage's text; "" for a stage outside the table.
const char* __StageText(int stage);
