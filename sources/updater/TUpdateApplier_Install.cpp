// The steps that change the installation: backup, activation and restore.
#include "updater/TUpdateApplier.h"

#include "core/stream/TFileStream.h"
#include "core/system/Directory.h"
#include "core/system/TSystemLog.h"
#include "updater/InstallFiles.h"
#include "updater/TUpdateListener.h"
#include "updater/TUpdateResult.h"

#include <unistd.h>

namespace {

const char* const ApplyInstallPrefix = "_ApplyUpdate(): error: ";

// An empty backup stands for a target that did not exist.
bool WriteEmptyFile(const char* path)
{
    TFileStream file;
    return file.Open(TName(path), static_cast<int>(FileStreamModeWrite) | FileStreamCreateFolders) == FileStreamOpened;
}

} // namespace

int TUpdateApplier::_BackUp()
{
    for (int i = 0; i < data.actions.Count(); ++i)
    {
        __ReportFile(_Target(i));
        __ReportProgress(UpdateStageBackingUp, _Percent(i));
        if (!__ChangesTarget(data.actions[i].kind))
            continue;
        existed[i] = __PathExists(_Target(i)) ? 1 : 0;
        const char* backup = backups[i].Text();
        const bool written = existed[i] ? __CopyFileSafely(_Target(i), backup) : WriteEmptyFile(backup);
        if (!written)
        {
            LOG_ERROR(ApplyInstallPrefix, "'%s': unable to back it up", _Target(i));
            __ReportStatus(urUnableToActivateUpdate);
            return urUnableToActivateUpdate;
        }
    }
    return 0;
}

int TUpdateApplier::_Activate()
{
    for (int i = 0; i < data.actions.Count(); ++i)
    {
        const int kind = data.actions[i].kind;
        __ReportFile(_Target(i));
        __ReportProgress(UpdateStageFinalizing, _Percent(i));
        if (kind == ActionDelete)
        {
            unlink(_Target(i));
            continue;
        }
        if (!__ChangesTarget(kind))
            continue;
        if (__DirectoryCreate(_Target(i)) != DirectoryCreateDone ||
            !__MoveFileReplacing(staged[i].Text(), _Target(i)))
        {
            __ReportFile(_Target(i));
            __ReportStatus(urUnableToActivateUpdate);
            return i;
        }
    }
    return -1;
}

void TUpdateApplier::_Restore()
{
    for (int i = 0; i < data.actions.Count(); ++i)
    {
        __ReportFile(_Target(i));
        __ReportProgress(UpdateStageRestoring, _Percent(i));
        if (!__ChangesTarget(data.actions[i].kind))
            continue;
        if (!existed[i])
        {
            // The update added it; what was there before is nothing.
            unlink(_Target(i));
            continue;
        }
        if (!__CopyFileSafely(backups[i].Text(), _Target(i)))
            LOG_ERROR(ApplyInstallPrefix, "'%s': unable to restore it from '%s'", _Target(i), backups[i].Text());
    }
}
