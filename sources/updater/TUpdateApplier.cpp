/*
 * Carries out an update as a chain of steps that stops at the first failure. Apply reads the
 * payload, works out a staging and a backup path for each action, then checks, waits, stages and
 * backs up before anything installed is touched. Actions, targets, blocks and the path arrays
 * share one index, so entry i must mean the same action in all of them. Progress and errors go to
 * the update listener, while the return value tells the caller the outcome.
 */
#include "updater/TUpdateApplier.h"

#include "core/stream/TFileStream.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/Directory.h"
#include "core/system/MessageBox.h"
#include "core/system/SystemServices.h"
#include "core/system/TSystemLog.h"
#include "core/system/templates/MinMax.h"
#include "updater/InstallFiles.h"
#include "updater/RepositoryPatch.h"
#include "updater/TUpdateListener.h"
#include "updater/TUpdateResult.h"
#include "updater/UpdateFiles.h"

#include <chrono>
#include <cinttypes>

namespace {

const char* const ApplyPrefix = "_ApplyUpdate(): error: ";

// The reported status and the returned result may differ: a wrong source size is reported as
// urInvalidSourceFileCRC but returned as urUpdateSourceFileNotFound.
int Fail(int status, int result)
{
    __ReportStatus(status);
    return result;
}

bool IsPatched(int kind)
{
    return kind == ActionFilePatch || kind == ActionRepositoryPatch || kind == ActionRepositoryPatch2;
}

bool IsStaged(int kind)
{
    return kind == ActionWholeFile || IsPatched(kind);
}

} // namespace

// Kinds outside these leave their target alone, so a write refusal on such a target does not stop
// the update.
bool __ChangesTarget(int kind)
{
    return IsStaged(kind) || kind == ActionDelete;
}

int _ApplyUpdate(TMemoryStream* payload)
{
    TUpdateApplier applier;
    return applier.Apply(payload);
}

int TUpdateApplier::Apply(TMemoryStream* payload)
{
    int result = __ReadUpdateData(payload, &data);
    if (result != 0)
        return result;

    const int count = data.actions.Count();
    // Emptied first, so that a second Apply on the same object does not keep the old entries and
    // shift the indices.
    staged.Clear();
    backups.Clear();
    existed.Clear();
    // Deletions get entries too, although nothing is staged for them; skipping them would break
    // the shared index.
    for (int i = 0; i < count; ++i)
    {
        TString path(UpdateStagingFolder);
        path.Append("/");
        path.Append(data.toText.Text());
        path.Append("/");
        path.Append(_Target(i));
        staged.Add(path);
        path.Assign(UpdateBackupFolder);
        path.Append("/");
        path.Append(data.fromText.Text());
        path.Append("/");
        path.Append(_Target(i));
        backups.Add(path);
        existed.Add(0);
    }

    if ((result = _PreCheck()) != 0 || (result = _WaitForLockedFiles()) != 0 || (result = _Stage()) != 0 ||
        (result = _BackUp()) != 0)
        return result;
    // Index 0 is a failure as well, so the test is for 0 or more and not for nonzero.
    if (_Activate() >= 0)
    {
        _Restore();
        return urUnableToActivateUpdate;
    }

    // Reached only after success; a failed update leaves its staging folder in place.
    TString folder(UpdateStagingFolder);
    folder.Append("/");
    folder.Append(data.toText.Text());
    __DirectoryDelete(folder.Text());
    return urOK;
}

int TUpdateApplier::_PreCheck()
{
    for (int i = 0; i < data.actions.Count(); ++i)
    {
        const TActionData& action = data.actions[i];
        // A whole file needs no source, and a file to be deleted may already be gone.
        if (action.kind == ActionWholeFile || action.kind == ActionDelete)
            continue;
        const int64_t size = __PathSize(_Target(i));
        if (size < 0)
        {
            __ReportFile(_Target(i));
            return Fail(urUpdateSourceFileNotFound, urUpdateSourceFileNotFound);
        }
        // Either size will do: with accepted sizes 5000 and 5200, a file of 5100 bytes is refused.
        // Only the size is looked at here, not the contents.
        if (size != action.acceptedSize1 && size != action.acceptedSize2)
        {
            __ReportFile(_Target(i));
            return Fail(urInvalidSourceFileCRC, urUpdateSourceFileNotFound);
        }
    }
    return 0;
}

// Each round builds the list of locked files anew and returns 0 once it is empty. The time limit
// applies only while the message box cannot be shown to anyone.
int TUpdateApplier::_WaitForLockedFiles()
{
    using TClock = std::chrono::steady_clock;
    bool waiting = false;
    TClock::time_point start;
    for (;;)
    {
        TString list;
        for (int i = 0; i < data.actions.Count(); ++i)
        {
            // A target that does not exist yet cannot be locked.
            if (!__PathExists(_Target(i)))
                continue;
            const int access = __ProbeWriteAccess(_Target(i));
            // Waiting is meant for locks; a refusal on a file the update must change ends the step
            // at once.
            if (access == WriteAccessRefused && __ChangesTarget(data.actions[i].kind))
            {
                LOG_ERROR(ApplyPrefix, "'%s' cannot be written", _Target(i));
                __ReportFile(_Target(i));
                return Fail(urUnableToActivateUpdate, urUnableToActivateUpdate);
            }
            // A lock counts for every kind of action, even one that leaves its target unchanged.
            if (access != WriteAccessLocked)
                continue;
            if (list.Length() > 0)
                list.Append("\n");
            list.Append("   ");
            list.Append(_Target(i));
        }
        if (list.Length() == 0)
            return 0;

        TString text("Next files are locked:\n");
        text.Append(list.Text());
        if (__ShowMessageBox("Update", text.Text(), MessageBoxSystemModal | MessageBoxIconError))
        {
            // Someone answered the box, so the files are looked at again at once and the
            // unattended wait starts over next time.
            waiting = false;
            continue;
        }
        // No one saw the box: look again now and then, for a while.
        if (!waiting)
        {
            waiting = true;
            start = TClock::now();
        }
        const float waited = std::chrono::duration<float>(TClock::now() - start).count();
        if (waited >= lockWaitLimit)
        {
            LOG_ERROR(ApplyPrefix, "files stayed locked for %g seconds", static_cast<double>(waited));
            return Fail(urUpdateSourceFileIsLocked, urUpdateSourceFileIsLocked);
        }
        // The last sleep is cut to the time left: with a limit of 30 and 29.6 seconds waited, it
        // lasts 0.4 seconds, and the files get one more look before the step gives up.
        __Sleep(Min(lockRetryInterval, lockWaitLimit - waited));
    }
}

int TUpdateApplier::_Stage()
{
    for (int i = 0; i < data.actions.Count(); ++i)
    {
        // Each action needs the block of the same index, even a deletion, so a payload with fewer
        // blocks than actions fails here.
        if (i >= data.BlockCount())
        {
            LOG_ERROR(ApplyPrefix, "block %d is not an update block", i);
            return Fail(urInvalidUpdateData, urUpdateError);
        }
        const int result = _StageAction(i);
        if (result != 0)
            return result;
    }
    return 0;
}

int TUpdateApplier::_StageAction(int i)
{
    const int kind = data.actions[i].kind;
    const char* target = _Target(i);
    const char* path = staged[i].Text();
    __ReportFile(target);
    TMemoryStream block;
    data.OpenBlock(i, &block);

    // Whole files and file patches are built under this name and renamed when finished, so a
    // half-written file never carries the staged name. Repository patches are given the final
    // staged path directly.
    TString temporary(path);
    temporary.Append(".part");
    int result = 0;
    if (kind == ActionWholeFile)
        result = _ExtractFile(&block, temporary.Text());
    else if (kind == ActionFilePatch)
        result = _MakeFilePatch(target, &block, temporary.Text());
    else if (kind == ActionRepositoryPatch || kind == ActionRepositoryPatch2)
    {
        // The patch's own code goes to the listener, while the caller gets the general
        // urUpdateError.
        result = _MakeRepositoryPatch(&block, target, path);
        if (result != 0)
            return Fail(result, urUpdateError);
    }
    else
        return 0;
    if (result != 0)
    {
        LOG_ERROR(ApplyPrefix, "'%s': unable to stage the new file", target);
        return Fail(urInvalidUpdateData, urUpdateError);
    }
    // A staged file that never appeared fails the checksum test below.
    if (__PathExists(temporary.Text()) && !__CommitFile(temporary.Text(), path))
        return Fail(urInvalidUpdateData, urUpdateError);
    // The staged file later replaces the target by a rename and brings its own permissions along,
    // so they have to be set before that.
    __TakePermissions(path, target);

    uint32_t checksum = 0;
    // Tested on the file under its final staged name, so the result of the rename is covered too.
    // A file that cannot be read fails before the checksums are compared.
    if (_FileCRC(path, &checksum) != 0 || checksum != data.actions[i].checksum)
    {
        LOG_ERROR(ApplyPrefix, "'%s': the staged file's checksum is not the update's", target);
        return Fail(urInvalidUpdatedFileCRC, urUpdateError);
    }
    return 0;
}
