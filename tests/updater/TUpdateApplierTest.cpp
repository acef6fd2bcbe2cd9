/*
 * Applies complete updates to a small installation and compares every file afterwards. A
 * TTestUpdate is a list of actions that Apply() turns into a payload and hands to the applier. The
 * applier reads and checks the data, stages the new files in a folder named after the new version,
 * backs up the old ones, and only then activates them one by one. The tests break each of these
 * steps in turn and check that the installation is as it was before. The listener's events show
 * which step was reached, and the log's last line shows why it stopped.
 */
#include "updater/TUpdateApplier.h"

#include "UpdateInstallation.h"
#include "UpdaterFixture.h"
#include "core/stream/TFileStream.h"
#include "core/stream/TMemoryStream.h"
#include "updater/TUpdateResult.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>

namespace {

class UpdateApplierTest : public UpdaterTest
{
protected:
    // Writes the update in its stored form and applies it from memory, so no downloaded file is
    // needed.
    int Apply(const TTestUpdate& update)
    {
        const TBytes payload = UpdatePayload(update);
        TMemoryStream stream;
        stream.Write(payload.data(), static_cast<int>(payload.size()));
        return applier.Apply(&stream);
    }

    // The listener's events that start with a prefix.
    std::vector<std::string> Events(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& event : listener.events)
        {
            // Position 0 restricts rfind() to the start of the event, so a prefix inside a later
            // part does not count.
            if (event.rfind(prefix, 0) == 0)
                found.push_back(event);
        }
        return found;
    }

    TUpdateApplier applier;
};

// Ten bytes long, a size the check actions below rely on.
const TBytes OldReadme = TextBytes("old readme");
const TBytes NewReadme = TextBytes("the new readme, longer");

// The same seed gives the same three entries, of 100, 140 and 180 bytes, whether plain or not. Two
// calls can therefore describe one repository in both of its stored forms.
TTestRepository Repository(bool plain, uint8_t seed)
{
    TTestRepository repository;
    repository.plain = plain;
    for (int i = 0; i < 3; ++i)
    {
        TBytes entry(100 + 40 * i);
        for (size_t j = 0; j < entry.size(); ++j)
            entry[j] = static_cast<uint8_t>(seed + i * 31 + j);
        repository.entries.push_back(entry);
    }
    repository.tail = TBytes(50, seed);
    return repository;
}

TEST_F(UpdateApplierTest, EveryKindChangesExactlyWhatItShould)
{
    const TBytes oldProgram(500, 0x90);
    TBytes newProgram = oldProgram;
    // One byte changes and one is added, so the patch has to deal with both a difference and a new
    // length of 501 bytes.
    newProgram[7] = 0xCC;
    newProgram.push_back(0xC3);
    const TTestRepository level = Repository(true, 10);
    TTestRepository nextLevel = Repository(false, 10);
    // Flipping all bits is certain to change the byte. Together with the switch from plain to not
    // plain, this updates the content of one entry and the form of the whole file.
    nextLevel.entries[1][5] ^= 0xFF;
    const TTestRepository music = Repository(false, 60);
    TTestRepository nextMusic = Repository(true, 60);
    nextMusic.entries.push_back(TextBytes("a new entry"));
    nextMusic.tail.push_back(1);

    WriteBytes("readme.txt", OldReadme);
    WriteBytes("timberfall.exe", oldProgram);
    // The new program is written as a new file, so its mode has to be carried over from the old
    // one. Otherwise an update would leave a program that cannot be run.
    chmod("timberfall.exe", 0755);
    WriteBytes("tools/check.bin", TBytes(40, 1));
    WriteBytes("old.txt", TextBytes("removed"));
    WriteBytes("data/level.data", StoredRepository(level));
    WriteBytes("data/music.data", StoredRepository(music));
    WriteBytes("notes.txt", TextBytes("kept"));
    // The download lies in the same folder as staging and backup, and it must survive their
    // cleanup.
    WriteBytes(".autoupdate/download/timberfall-1.0-1.1.qpatch", TextBytes("downloaded"));

    TTestUpdate update;
    TTestAction unknown = CheckAction("notes.txt", 4, 4);
    // An action of a kind the applier does not know is passed over: its file stays and gets no
    // backup. It still counts as one of the eight actions in the events and percentages.
    unknown.kind = 9;
    update.actions = {WholeFileAction("new/added.txt", TextBytes("added")),
                      WholeFileAction("readme.txt", NewReadme),
                      CheckAction("tools/check.bin", 10, 40),
                      FilePatchAction("timberfall.exe", oldProgram, newProgram),
                      DeleteAction("old.txt"),
                      RepositoryAction(4, "data/level.data", level, nextLevel, {{0, 0}, {2, 1}, {0, 2}}),
                      RepositoryAction(5, "data/music.data", music, nextMusic, {{2, 0}, {0, 1}, {0, 2}, {1, 0}}),
                      unknown};
    ASSERT_EQ(Apply(update), urOK);

    EXPECT_EQ(ReadBytes("new/added.txt"), TextBytes("added"));
    EXPECT_EQ(ReadBytes("readme.txt"), NewReadme);
    EXPECT_EQ(ReadBytes("tools/check.bin"), TBytes(40, 1));
    EXPECT_EQ(ReadBytes("timberfall.exe"), newProgram);
    EXPECT_EQ(std::filesystem::status("timberfall.exe").permissions() & std::filesystem::perms::all,
              static_cast<std::filesystem::perms>(0755));
    EXPECT_FALSE(std::filesystem::exists("old.txt"));
    EXPECT_EQ(ReadBytes("data/level.data"), StoredRepository(nextLevel));
    EXPECT_EQ(ReadBytes("data/music.data"), StoredRepository(nextMusic));
    EXPECT_EQ(ReadBytes("notes.txt"), TextBytes("kept"));

    const std::string backup = ".autoupdate/.backup/1.0/";
    // An added file has no old content, so nothing can be read back for it.
    EXPECT_EQ(ReadBytes(backup + "new/added.txt"), TBytes());
    EXPECT_EQ(ReadBytes(backup + "readme.txt"), OldReadme);
    EXPECT_EQ(ReadBytes(backup + "timberfall.exe"), oldProgram);
    EXPECT_EQ(ReadBytes(backup + "old.txt"), TextBytes("removed"));
    EXPECT_EQ(ReadBytes(backup + "data/level.data"), StoredRepository(level));
    EXPECT_EQ(ReadBytes(backup + "data/music.data"), StoredRepository(music));
    // Targets that are only checked are not changed, so they are not backed up either.
    EXPECT_FALSE(std::filesystem::exists(backup + "tools/check.bin"));
    EXPECT_FALSE(std::filesystem::exists(backup + "notes.txt"));
    // The staging folder is removed after success, while the backup under the old version's name
    // stays.
    EXPECT_FALSE(std::filesystem::exists(".autoupdate/1.1"));
    EXPECT_EQ(ReadBytes(".autoupdate/download/timberfall-1.0-1.1.qpatch"), TextBytes("downloaded"));

    // Staging, backup and activation each name every target in order.
    std::vector<std::string> files;
    for (int pass = 0; pass < 3; ++pass)
    {
        for (const TTestAction& action : update.actions)
            files.push_back("file " + action.path);
    }
    EXPECT_EQ(Events("file "), files);
    // Eight actions give steps of 100 / 8 = 12.5. The percentage is reported before each action,
    // which is why the last is 87.5 and 100 never appears.
    const std::vector<std::string> percents = {"0", "12.5", "25", "37.5", "50", "62.5", "75", "87.5"};
    std::vector<std::string> backingUp, finalizing;
    for (const std::string& percent : percents)
    {
        backingUp.push_back("progress 4 " + percent);
        finalizing.push_back("progress 6 " + percent);
    }
    EXPECT_EQ(Events("progress 4 "), backingUp);
    EXPECT_EQ(Events("progress 6 "), finalizing);
    // Stage 5 is the restoring of old files and must not show up in an update that succeeds.
    EXPECT_TRUE(Events("progress 5 ").empty());
    for (const char* stage : {"progress 1 ", "progress 2 ", "progress 3 "})
        EXPECT_FALSE(Events(stage).empty()) << stage;
    EXPECT_TRUE(Events("status ").empty());
}

TEST_F(UpdateApplierTest, PreCheckRefusesMissingTargetsAndUnacceptedSizes)
{
    WriteBytes("readme.txt", OldReadme);
    const struct
    {
        // Both refusals return the same result, and only the status tells them apart: 21 for a
        // missing file, 17 for a wrong size. A check accepts either of two sizes, and the file has
        // 10 bytes. The accepted case comes last because it replaces readme.txt.
        const char* name;
        TTestAction check;
        int result;
        std::vector<std::string> events;
    } cases[] = {
        {"missing target", CheckAction("missing.txt", 0, 0), urUpdateSourceFileNotFound,
         {"file missing.txt", "status 21"}},
        {"neither size", CheckAction("readme.txt", 9, 11), urUpdateSourceFileNotFound,
         {"file readme.txt", "status 17"}},
        {"second size", CheckAction("readme.txt", 9, 10), urOK, {}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        listener.events.clear();
        TTestUpdate update;
        // The check stands behind an action that would change readme.txt. An unchanged file
        // therefore shows that all checks are made before the first change.
        update.actions = {WholeFileAction("readme.txt", NewReadme), test.check};
        const auto before = Snapshot(false);
        ASSERT_EQ(Apply(update), test.result);
        if (test.result != urOK)
        {
            // The whole event list is compared, so a refused update may not report any progress at
            // all.
            EXPECT_EQ(listener.events, test.events);
            EXPECT_EQ(Snapshot(), before);
        }
        else
            EXPECT_EQ(ReadBytes("readme.txt"), NewReadme);
    }
}

TEST_F(UpdateApplierTest, StagingFailuresLeaveTheInstallationUntouched)
{
    const TBytes oldProgram(64, 7);
    WriteBytes("readme.txt", OldReadme);
    WriteBytes("timberfall.exe", oldProgram);
    const TTestRepository level = Repository(true, 3);
    WriteBytes("level.data", StoredRepository(level));

    struct TCase
    {
        // Each change spoils one of the three actions built in the loop, or the folder they are
        // staged in. Index 0 is the program's patch, 1 the whole file and 2 the repository.
        const char* name;
        std::function<void(TTestUpdate&)> change;
        int status;
        const char* line;
    };
    const TCase cases[] = {
        {"wrong staged checksum", [](TTestUpdate& u) { u.actions[1].checksum ^= 1; }, urInvalidUpdatedFileCRC,
         "_ApplyUpdate(): error: 'readme.txt': the staged file's checksum is not the update's"},
        {"wrong block magic", [](TTestUpdate& u) { u.actions[1].blockMagic = "qudx"; }, urInvalidUpdateData,
         "_ApplyUpdate(): error: block 1 is not an update block"},
        {"corrupt file patch", [](TTestUpdate& u) { u.actions[0].payload.resize(40); }, urInvalidUpdateData,
         "_ApplyUpdate(): error: 'timberfall.exe': unable to stage the new file"},
        {"bad repository patch", [](TTestUpdate& u) { u.actions[2].payload[8] = 'Q'; }, urInvalidUpdateData,
         "_MakeRepositoryPatch(): error: the new header is not a repository header"},
        {"staging folder taken by a file",
         [](TTestUpdate&) { WriteBytes(".autoupdate/1.1", TextBytes("a file where the staging folder goes")); },
         urInvalidUpdateData, "_ApplyUpdate(): error: 'timberfall.exe': unable to stage the new file"},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        listener.events.clear();
        TTestRepository nextLevel = level;
        nextLevel.plain = false;
        TTestUpdate update;
        update.actions = {FilePatchAction("timberfall.exe", oldProgram, TBytes(70, 9)),
                          WholeFileAction("readme.txt", NewReadme),
                          RepositoryAction(4, "level.data", level, nextLevel, {{0, 0}, {2, 1}, {0, 2}})};
        // The change may write a file itself, so it runs before the snapshot.
        test.change(update);
        const auto before = Snapshot(false);
        // The result is the same for each case. The cause is found in the status and in the last
        // log line.
        EXPECT_EQ(Apply(update), urUpdateError);
        EXPECT_EQ(Events("status "), std::vector<std::string>{"status " + std::to_string(test.status)});
        EXPECT_EQ(LastLogLine(), LogLine(90, test.line));
        EXPECT_EQ(Snapshot(false), before);
        // Backups are made only after all files have been staged, so a failure in staging must not
        // leave a backup folder.
        EXPECT_FALSE(std::filesystem::exists(".autoupdate/.backup"));
        // Removes leftovers, among them the file that blocks the staging folder, before the next
        // case.
        std::filesystem::remove_all(".autoupdate");
    }
}

// Turns one target into a folder with a file in it just before it is moved.
class TBlockingListener : public TRecordingListener
{
public:
    void OnProgress(int stage, float percent) override
    {
        // The event is recorded first, so the list also holds the one at which the target gets
        // blocked.
        TRecordingListener::OnProgress(stage, percent);
        if (stage == 6 && percent == blockAt)
        {
            // The file has to go first, because the folder takes its name. A file cannot be moved
            // over a folder, so activation fails at this target.
            std::filesystem::remove(target);
            WriteBytes(target + "/inside.txt", TextBytes("in the way"));
        }
    }

    float blockAt = -1.0f;
    std::string target;
};

TEST_F(UpdateApplierTest, AFailedMoveRestoresEveryTargetAndRemovesAddedFiles)
{
    TBlockingListener blocking;
    // With five actions each takes 20 percent, so 40 is the moment before the third, file2.txt, is
    // moved.
    blocking.blockAt = 40.0f;
    blocking.target = "file2.txt";
    g_UpdateListener = &blocking;
    TTestUpdate update;
    for (int i = 0; i < 4; ++i)
    {
        const std::string path = "file" + std::to_string(i) + ".txt";
        const TBytes old = TextBytes("old content " + std::to_string(i));
        WriteBytes(path, old);
        update.actions.push_back(FilePatchAction(path, old, TextBytes("new content " + std::to_string(i))));
    }
    // The added file comes after the failing one. It must not exist afterwards, as it did not
    // before the update.
    update.actions.push_back(WholeFileAction("sub/added.txt", TextBytes("added")));

    EXPECT_EQ(Apply(update), urUnableToActivateUpdate);
    // The blocking listener is a local object, so the global pointer must not keep pointing to it
    // after the test.
    g_UpdateListener = &listener;
    // file2.txt is left out because the listener has put a folder in its place.
    for (int i : {0, 1, 3})
        EXPECT_EQ(ReadBytes("file" + std::to_string(i) + ".txt"), TextBytes("old content " + std::to_string(i)));
    EXPECT_FALSE(std::filesystem::exists("sub/added.txt"));

    std::vector<std::string> finalizing, restoring;
    // Restoring goes through all five actions, although only the first two had been activated.
    for (const char* percent : {"0", "20", "40", "60", "80"})
        restoring.push_back(std::string("progress 5 ") + percent);
    finalizing.assign({"progress 6 0", "progress 6 20", "progress 6 40"});
    std::vector<std::string> seen5, seen6, statuses;
    for (const std::string& event : blocking.events)
    {
        if (event.rfind("progress 5 ", 0) == 0)
            seen5.push_back(event);
        if (event.rfind("progress 6 ", 0) == 0)
            seen6.push_back(event);
        if (event.rfind("status ", 0) == 0)
            statuses.push_back(event);
    }
    EXPECT_EQ(seen6, finalizing);
    EXPECT_EQ(seen5, restoring);
    EXPECT_EQ(statuses, std::vector<std::string>{"status 8"});
    // The failed target is named again before its status.
    const auto failed = std::find(blocking.events.begin(), blocking.events.end(), "status 8");
    // Guards the step back to the event before, which would otherwise leave the list if the status
    // came first.
    ASSERT_NE(failed, blocking.events.begin());
    EXPECT_EQ(*(failed - 1), "file file2.txt");
}

TEST_F(UpdateApplierTest, ABackupThatCannotBeWrittenStopsBeforeAnythingChanges)
{
    WriteBytes("readme.txt", OldReadme);
    // A file in the place of the backup folder makes it impossible to create one. Without a backup
    // no target may be moved, hence no event of stage 6.
    WriteBytes(".autoupdate/.backup", TextBytes("a file where the backups go"));
    TTestUpdate update;
    update.actions = {WholeFileAction("readme.txt", NewReadme)};
    const auto before = Snapshot(false);
    EXPECT_EQ(Apply(update), urUnableToActivateUpdate);
    EXPECT_EQ(Events("status "), std::vector<std::string>{"status 8"});
    EXPECT_TRUE(Events("progress 6 ").empty());
    EXPECT_EQ(Snapshot(false), before);
}

TEST_F(UpdateApplierTest, RefusesPathsAndVersionsThatLeaveTheirFolders)
{
    WriteBytes("readme.txt", OldReadme);
    const struct
    {
        // The path is checked after backslashes have become slashes and variables have been
        // replaced, as the logged forms show. "$(v)" looks harmless but turns into "../x". A
        // version names a folder below .autoupdate, so it may not be empty, a dot name or contain
        // a separator of either kind.
        const char* path;
        const char* toVersion;
        const char* line;
    } cases[] = {
        {"/abs", "1.1", "target path 0 '/abs' leaves the installation"},
        {"../x", "1.1", "target path 0 '../x' leaves the installation"},
        {"a\\..\\..\\x", "1.1", "target path 0 'a/../../x' leaves the installation"},
        {"C:/x", "1.1", "target path 0 'C:/x' leaves the installation"},
        {"$(v)", "1.1", "target path 0 '../x' leaves the installation"},
        {"", "1.1", "target path 0 '' leaves the installation"},
        {"readme.txt", "..", "version '1.0' or '..' cannot name a folder"},
        {"readme.txt", ".", "version '1.0' or '.' cannot name a folder"},
        {"readme.txt", "1/1", "version '1.0' or '1/1' cannot name a folder"},
        {"readme.txt", "1\\1", "version '1.0' or '1\\1' cannot name a folder"},
        {"readme.txt", "", "version '1.0' or '' cannot name a folder"},
    };
    const auto before = Snapshot();
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.path);
        listener.events.clear();
        TTestUpdate update;
        update.toVersion = test.toVersion;
        // Present in every case, but used only by the path "$(v)".
        update.variables = {{0, "v", "../x"}};
        update.actions = {WholeFileAction(test.path, NewReadme)};
        EXPECT_EQ(Apply(update), urInvalidUpdateData);
        EXPECT_EQ(listener.events, std::vector<std::string>{"status 15"});
        EXPECT_EQ(LastLogLine(), LogLine(90, std::string("__ReadUpdateData(): error: ") + test.line));
        // Refused data must not create even the update's own folders.
        EXPECT_EQ(Snapshot(), before);
    }

    // Paths of 1,023 characters are the longest taken, never cut.
    for (const size_t length : {size_t(1023), size_t(1024)})
    {
        // The limit applies to the longest path made from a target, the one in the backup folder.
        // Its prefix has 24 characters, so the targets are 999 and 1000 long.
        const std::string target(length - std::string(".autoupdate/.backup/1.0/").size(), 'p');
        TTestUpdate update;
        update.actions = {DeleteAction(target)};
        TUpdateData data;
        const TBytes payload = UpdatePayload(update);
        TMemoryStream stream;
        stream.Write(payload.data(), static_cast<int>(payload.size()));
        // Only the reading is tested here. A single name of 999 characters could not be created on
        // disk, as Linux file systems commonly allow 255 bytes.
        EXPECT_EQ(__ReadUpdateData(&stream, &data), length == 1023 ? urOK : urInvalidUpdateData);
    }
}

TEST_F(UpdateApplierTest, WaitsForLockedFilesAndRefusesUnwritableOnes)
{
    WriteBytes("readme.txt", OldReadme);
    TTestUpdate update;
    update.actions = {WholeFileAction("readme.txt", NewReadme)};

    // The box's hook lets go of the file, and the update goes on.
    static TFileStream held;
    ASSERT_EQ(held.Open(TName("readme.txt"), FileStreamModeRead), FileStreamOpened);
    g_MessageBoxHook = [](const char* caption, const char* text, int style) {
        RecordBox(caption, text, style);
        held.Close();
        // The hook returns true when the box was shown, and the applier then tries the files
        // again.
        return true;
    };
    ASSERT_EQ(Apply(update), urOK);
    ASSERT_EQ(g_ShownBoxes.size(), 1u);
    EXPECT_EQ(g_ShownBoxes[0].caption, "Update");
    EXPECT_EQ(g_ShownBoxes[0].text, "Next files are locked:\n   readme.txt");
    EXPECT_EQ(g_ShownBoxes[0].style, 0x1010);
    EXPECT_EQ(ReadBytes("readme.txt"), NewReadme);

    // No one sees the box: the update gives up after the wait.
    WriteBytes("readme.txt", OldReadme);
    WriteBytes("notes.txt", TextBytes("notes"));
    // The second file is held as well, so the box must list both, one per line and in the order of
    // the actions.
    update.actions.push_back(WholeFileAction("notes.txt", NewReadme));
    ASSERT_EQ(held.Open(TName("readme.txt"), FileStreamModeRead), FileStreamOpened);
    TFileStream alsoHeld;
    ASSERT_EQ(alsoHeld.Open(TName("notes.txt"), static_cast<int>(FileStreamModeRead) | FileStreamExclusive),
              FileStreamOpened);
    g_ShownBoxes.clear();
    g_MessageBoxHook = [](const char* caption, const char* text, int style) {
        RecordBox(caption, text, style);
        return false;
    };
    // Both times are in seconds. The retries within 0.2 seconds, 0.05 apart, are enough for at
    // least two boxes before the update gives up.
    applier.lockWaitLimit = 0.2f;
    applier.lockRetryInterval = 0.05f;
    listener.events.clear();
    const auto before = Snapshot();
    EXPECT_EQ(Apply(update), urUpdateSourceFileIsLocked);
    EXPECT_EQ(listener.events, std::vector<std::string>{"status 22"});
    EXPECT_GE(g_ShownBoxes.size(), 2u);
    EXPECT_EQ(g_ShownBoxes.back().text, "Next files are locked:\n   readme.txt\n   notes.txt");
    // The locks are tested before staging begins, so giving up leaves no trace on disk.
    EXPECT_EQ(Snapshot(), before);
    // A static object is not destroyed when the test ends, so the file is let go of here.
    held.Close();

    // A folder in a target's place is not waited for.
    listener.events.clear();
    // Waiting could not turn a folder into a file, so this is reported as a failed activation, not
    // as a lock.
    std::filesystem::create_directory("folder.txt");
    update.actions = {WholeFileAction("folder.txt", NewReadme)};
    EXPECT_EQ(Apply(update), urUnableToActivateUpdate);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"file folder.txt", "status 8"}));
    EXPECT_TRUE(std::filesystem::is_directory("folder.txt"));
}

TEST_F(UpdateApplierTest, AnUpdateWithoutActionsChangesNothing)
{
    const auto before = Snapshot();
    // An empty update is valid: it succeeds without events and without creating any folder.
    EXPECT_EQ(Apply(TTestUpdate()), urOK);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(Snapshot(), before);
}

} // namespace
