/*
 * Checks the update program's English and German text tables against literal lists, and the lookup
 * functions that read them by index. Both languages are written into the one global g_UpdateTexts,
 * so a fill replaces whatever language was there. Rows() flattens that global into a list whose
 * order the two expected lists repeat, which lets a test compare them position by position. A text
 * added to the tables therefore has to be added to Rows() and to both lists at the same place.
 */
#include "updater/UpdateTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TTextRow
{
    // Names the group a text belongs to and appears just in failure messages; the comparison goes
    // by position.
    const char* name;
    const TString* text;
};

// Lists pointers into g_UpdateTexts, so the rows show whichever language was filled in last. The
// order is results, stages, kinds, then the nine single texts: 25 + 7 + 6 + 9 = 47 rows, with the
// kinds starting at row 32 and the singles at row 38.
std::vector<TTextRow> Rows()
{
    TUpdateTexts& t = g_UpdateTexts;
    std::vector<TTextRow> rows;
    for (int code = 0; code < UpdateResultCount; ++code)
        rows.push_back({"result", &t.results[code]});
    for (int stage = 0; stage < UpdateStageCount; ++stage)
        rows.push_back({"stage", &t.stages[stage]});
    for (int kind = 0; kind < VersionKindCount; ++kind)
        rows.push_back({"kind", &t.kinds[kind]});
    for (const TString* single : {&t.versionDetails, &t.downloadSizeDetails, &t.versionLine, &t.updateCaption,
                                  &t.connectionErrorCaption, &t.updateFailed, &t.updateCompleted, &t.serviceEnabled,
                                  &t.serviceDisabled})
        rows.push_back({"single", single});
    return rows;
}

// Same order as Rows(). The empty string is the last result, index 24, and not a gap between the
// groups.
const std::vector<std::string> English = {
    "OK", "Not connected", "No update", "Latest version", "New update available", "Invalid project",
    "Invalid version", "Invalid user", "Unable to activate update", "Unable to create file",
    "Insufficient credentials", "Server connection error", "Server connection timeout", "Invalid packet",
    "Invalid packet size", "Invalid update data", "Security error", "Invalid source file CRC",
    "Invalid updated file CRC", "Registry key not found", "Environment variable not found",
    "Update source file not found", "Update source file is locked", "Update error", "",
    "Downloading update data", "Decompressing", "Updating data", "Compressing", "Backuping", "Restoring",
    "Finalizing update",
    "error", "public", "public beta", "closed beta", "internal", "internal",
    "Version %s %s.\r\n", "Download size %.0fkb.\r\n", "version %s %s (download size %.0fkb)",
    "Brenmarsh update", "Connection error", "Update failed.", "Update completed successfully.",
    "Auto update service is now enabled.", "Auto update service is now disabled.",
};

// Windows-1252 bytes.
const std::vector<std::string> German = {
    "OK", "Nicht verbunden", "Kein Update", "Aktuellste Version", "Neues Update verf\xFCgbar",
    "Ung\xFCltiges Projekt", "Ung\xFCltige Version", "Ung\xFCltiger Benutzer",
    "Update kann nicht durchgef\xFCht werden", "Datei kann nicht erstellt werden", "Unzureichende Berechtigung",
    "Server-Verbindungsfehler", "Server-Zeit\xFC" "berschreitung", "Ung\xFCltiges Paket",
    "Ung\xFCltige Paketgr\xF6sse", "Ung\xFCltige Updatedaten", "Sicherheitsfehler", "CRC Quelldatei ung\xFCltig",
    "CRC Zieldatei ung\xFCltig", "Registriercode nicht gefunden", "Umgebungsvariable nicht gefunden",
    "Updatedatei nicht gefunden", "Updatedatei gesperrt", "Updatefehler", "",
    "Download der Updatedaten", "Entpacken", "Datenupdate", "Komprimieren", "Sichern", "Wiederherstellen",
    "Finalisiere Update",
    "Fehler", "\xD6" "ffentlich", "\xF6" "ffentliche Beta", "gesperrte Beta", "intern", "intern",
    "Version %s %s.\r\n", "Downloadgr\xF6sse %.0fkb.\r\n", "Version %s %s (Downloadgr\xF6sse %.0fkb)",
    "Brenmarsh Update", "Verbindungsfehler", "Update nicht erfolgreich.", "Update erfolgreich durchgef\xFChrt.",
    "Auto Update Service ist jetzt aktiviert.", "Auto Update Service ist jetzt deaktiviert.",
};

TEST(UpdateTexts, BothTablesHoldEveryTextByteForByte)
{
    const struct
    {
        const char* language;
        void (*fill)();
        const std::vector<std::string>* expected;
    } tables[] = {{"English", __InitializeEnglishTexts, &English}, {"German", __InitializeGermanTexts, &German}};
    for (const auto& table : tables)
    {
        SCOPED_TRACE(table.language);
        table.fill();
        const std::vector<TTextRow> rows = Rows();
        // Stops before the loop when the lengths differ, because the loop indexes the expected
        // list by row.
        ASSERT_EQ(rows.size(), table.expected->size());
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(std::string(rows[i].text->Text()), (*table.expected)[i]) << rows[i].name << " " << i;
    }
    // The last pass left German in the shared global; this puts English back for tests that run
    // later in the same process.
    __InitializeEnglishTexts();
}

TEST(UpdateTexts, IndexesOutsideTheTablesGiveTheEmptyText)
{
    __InitializeEnglishTexts();
    EXPECT_STREQ(__ResultText(11), "Server connection error");
    EXPECT_STREQ(__VersionKindText(5), "internal");
    EXPECT_STREQ(__StageText(6), "Finalizing update");
    // 25 is the first index past the results. The kinds have six entries, so 19 is taken off the
    // positive values: 25 becomes 6, the first index past them, and 1000 becomes 981, while -1
    // stays.
    for (int outside : {-1, 25, 1000})
    {
        EXPECT_STREQ(__ResultText(outside), "");
        EXPECT_STREQ(__VersionKindText(outside + (outside > 0 ? -19 : 0)), "");
        EXPECT_STREQ(__StageText(outside), "");
    }
}

} // namespace
