/*
 * Keeps the program's texts in one global table that is filled from one of two constant language
 * sets and read by number. Choosing a language copies its whole set over the table, so a switch at
 * run time replaces all the texts and no mix of languages remains. Lookups read the table and not
 * the sets, so they answer in the language that was filled last. The three numbered groups share
 * one bounds-checked lookup, while the single texts are read straight from the table.
 */
#include "updater/UpdateTexts.h"

TUpdateTexts g_UpdateTexts;

namespace {

// The sets below are initialised by position, so a member that is added or moved here needs the
// same change in both sets. The counts size the arrays: an entry too many does not compile, but
// one too few leaves a null pointer at the end.
struct TTextSet
{
    const char* results[UpdateResultCount];
    const char* stages[UpdateStageCount];
    const char* kinds[VersionKindCount];
    const char* versionDetails;
    const char* downloadSizeDetails;
    const char* versionLine;
    const char* updateCaption;
    const char* connectionErrorCaption;
    const char* updateFailed;
    const char* updateCompleted;
    const char* serviceEnabled;
    const char* serviceDisabled;
};

// Windows-1252: \xE4 a-umlaut, \xF6 o-umlaut, \xFC u-umlaut, \xD6 O-umlaut,
// \xDF sharp s.
const TTextSet EnglishTexts = {
    {"OK", "Not connected", "No update", "Latest version", "New update available", "Invalid project",
     "Invalid version", "Invalid user", "Unable to activate update", "Unable to create file",
     "Insufficient credentials", "Server connection error", "Server connection timeout", "Invalid packet",
     "Invalid packet size", "Invalid update data", "Security error", "Invalid source file CRC",
     "Invalid updated file CRC", "Registry key not found", "Environment variable not found",
     "Update source file not found", "Update source file is locked", "Update error", ""},
    {"Downloading update data", "Decompressing", "Updating data", "Compressing", "Backuping", "Restoring",
     "Finalizing update"},
    {"error", "public", "public beta", "closed beta", "internal", "internal"},
    "Version %s %s.\r\n",
    "Download size %.0fkb.\r\n",
    "version %s %s (download size %.0fkb)",
    "Brenmarsh update",
    "Connection error",
    "Update failed.",
    "Update completed successfully.",
    "Auto update service is now enabled.",
    "Auto update service is now disabled.",
};

// The entries stand in the same order as the English ones, and the format texts take the same
// arguments in the same order. Some literals are split because a hex escape swallows every hex
// digit after it: unsplit, "\xFC" before "berschreitung" would be read as \xFCbe.
const TTextSet GermanTexts = {
    {"OK", "Nicht verbunden", "Kein Update", "Aktuellste Version", "Neues Update verf\xFC" "gbar",
     "Ung\xFCltiges Projekt", "Ung\xFCltige Version", "Ung\xFCltiger Benutzer",
     "Update kann nicht durchgef\xFCht werden", "Datei kann nicht erstellt werden", "Unzureichende Berechtigung",
     "Server-Verbindungsfehler", "Server-Zeit\xFC" "berschreitung", "Ung\xFCltiges Paket",
     "Ung\xFCltige Paketgr\xF6sse", "Ung\xFCltige Updatedaten", "Sicherheitsfehler", "CRC Quelldatei ung\xFCltig",
     "CRC Zieldatei ung\xFCltig", "Registriercode nicht gefunden", "Umgebungsvariable nicht gefunden",
     "Updatedatei nicht gefunden", "Updatedatei gesperrt", "Updatefehler", ""},
    {"Download der Updatedaten", "Entpacken", "Datenupdate", "Komprimieren", "Sichern", "Wiederherstellen",
     "Finalisiere Update"},
    {"Fehler", "\xD6" "ffentlich", "\xF6" "ffentliche Beta", "gesperrte Beta", "intern", "intern"},
    "Version %s %s.\r\n",
    "Downloadgr\xF6sse %.0fkb.\r\n",
    "Version %s %s (Downloadgr\xF6sse %.0fkb)",
    "Brenmarsh Update",
    "Verbindungsfehler",
    "Update nicht erfolgreich.",
    "Update erfolgreich durchgef\xFChrt.",
    "Auto Update Service ist jetzt aktiviert.",
    "Auto Update Service ist jetzt deaktiviert.",
};

// Each member is copied by hand, so a text added to the table must also be assigned here or it
// keeps its old content when the language changes.
void Fill(const TTextSet& set)
{
    TUpdateTexts& texts = g_UpdateTexts;
    // The same constant sizes the array in the set and the one in the table, so the index stays
    // inside both.
    for (int code = 0; code < UpdateResultCount; ++code)
        texts.results[code].Assign(set.results[code]);
    for (int stage = 0; stage < UpdateStageCount; ++stage)
        texts.stages[stage].Assign(set.stages[stage]);
    for (int kind = 0; kind < VersionKindCount; ++kind)
        texts.kinds[kind].Assign(set.kinds[kind]);
    texts.versionDetails.Assign(set.versionDetails);
    texts.downloadSizeDetails.Assign(set.downloadSizeDetails);
    texts.versionLine.Assign(set.versionLine);
    texts.updateCaption.Assign(set.updateCaption);
    texts.connectionErrorCaption.Assign(set.connectionErrorCaption);
    texts.updateFailed.Assign(set.updateFailed);
    texts.updateCompleted.Assign(set.updateCompleted);
    texts.serviceEnabled.Assign(set.serviceEnabled);
    texts.serviceDisabled.Assign(set.serviceDisabled);
}

// Never returns null, so callers can pass the result straight to a message box or a %s. With the 7
// stages, indices 0 to 6 reach the table, while -1 and 7 give "".
const char* TextOf(const TString* table, int count, int index)
{
    if (index < 0 || index >= count)
        return "";
    const char* text = table[index].Text();
    return text ? text : "";
}

} // namespace

void __InitializeEnglishTexts() { Fill(EnglishTexts); }

void __InitializeGermanTexts() { Fill(GermanTexts); }

const char* __ResultText(int code) { return TextOf(g_UpdateTexts.results, UpdateResultCount, code); }

// Kinds 4 and 5 share one text in both languages, so the kind cannot be told back from its text.
const char* __VersionKindText(int kind) { return TextOf(g_UpdateTexts.kinds, VersionKindCount, kind); }

const char* __StageText(int stage) { return TextOf(g_UpdateTexts.stages, UpdateStageCount, stage); }
