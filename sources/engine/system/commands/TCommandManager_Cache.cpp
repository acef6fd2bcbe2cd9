// Running command scripts through the compiled cache.
//
// A script "system/<name>.qcom" is compiled on first use into
// ".quellarycache/<application>/.command/<name value, %08x>.qcom" under the
// temporary folder, and that file takes the source's last-write time. Later
// runs load the compiled instructions as long as the times are equal and the
// file was written for the same registered commands and variables; anything
// else compiles the script again, once.
#include "engine/system/commands/TCommandManager.h"

#include "core/stream/TFileStream.h"
#include "core/system/Format.h"
#include "core/system/CoreStartup.h"
#include "core/system/FileAttributes.h"
#include "core/system/FileTime.h"
#include "core/system/SystemFolders.h"
#include "core/system/TFindFile.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TSystemLog.h"
#include "core/system/templates/DArray.h"
#include "engine/system/commands/TCommandProgram.h"

#include <cstdio>

namespace {

constexpr int ReadTemporary = static_cast<int>(FileStreamModeRead) | FileStreamTemporary;
constexpr int WriteTemporary = static_cast<int>(FileStreamModeWrite) | FileStreamCreateFolders | FileStreamTemporary;

// The cache folder of this application, under the temporary folder.
const char* CacheFolder()
{
    return __Format(".quellarycache/%s/.command/", GetProjectName().name.asChar());
}

} // namespace

int TCommandManager::Compile(TName cacheName, TName sourceName)
{
    TFileStream source;
    if (source.Open(sourceName, FileStreamModeRead) != FileStreamOpened)
    {
        LOG_ERROR("TCommandManager::Compile(): error: ", "missing resource '%s'", sourceName.asChar());
        return 1;
    }
    TFileStream cache;
    if (cache.Open(cacheName, WriteTemporary) != FileStreamOpened)
    {
        LOG_ERROR("TCommandManager::Compile(): error: ", "unable to open file '%s'", cacheName.asChar());
        return 2;
    }
    const int size = source.GetSize();
    DArray<char, 0> text;
    text._Resize(size + 1);
    text.SetCount(size + 1);
    const int read = source.Read(text.Data(), size);
    text[read > 0 ? read : 0] = 0;
    source.Close();

    TCommandProgram program;
    program.Parse(text.Data());
    program.Resolve();
    program.WriteToStream(cache, GetSignature());
    cache.Close();
    return 0;
}

int TCommandManager::Execute(TName scriptName)
{
    return _RunCached(scriptName, 0);
}

int TCommandManager::__SystemExecute(TName scriptName)
{
    return _RunCached(scriptName, 1);
}

// Each run has its own program and gives the caller's current script and
// instruction back afterwards, so a script may exec another.
int TCommandManager::_RunCached(TName scriptName, int system)
{
    const char* prefix = system ? "TCommandManager::__SystemExecute(): " : "TCommandManager::Execute(): ";
    const char* errorPrefix =
        system ? "TCommandManager::__SystemExecute(): error: " : "TCommandManager::Execute(): error: ";
    if (system)
        LOG_PRINT(prefix, "'%s'", scriptName.asChar());
    // A script that runs itself, directly or through others, ends here.
    if (runDepth >= MaxRunDepth)
    {
        LOG_ERROR(errorPrefix, "'%s': scripts nest deeper than %d runs", scriptName.asChar(), MaxRunDepth);
        PrintError("'%s': scripts nest deeper than %d runs", scriptName.asChar(), MaxRunDepth);
        return RunTooDeep;
    }

    const TName sourceName(__Format(system ? "%s.qcom" : "system/%s.qcom", scriptName.asChar()));
    const TName cacheName(__Format("%s%08x.qcom", CacheFolder(), scriptName.Value()));
    const TName callerScript = currentScript;
    TCommandInstruction* const callerInstruction = currentInstruction;
    currentScript = sourceName;

    // The start-up script runs before the data folder is known: the file
    // system is open only while it is compiled and loaded.
    if (system && g_FileSystemLock)
        g_FileSystemLock->Unlock(TName("."));

    const int64_t sourceTime = __GetFileTime(sourceName.asChar(), 0);
    bool recompile = sourceTime != __GetFileTime(cacheName.asChar(), 1);
    if (recompile)
        LOG_PRINT(prefix, "command source file '%s' changed", sourceName.asChar());

    TCommandProgram program;
    TFileStream file;
    if (!recompile)
        file.Open(cacheName, ReadTemporary);
    int result = 0;
    bool compiled = false;
    for (;;)
    {
        if (!file.IsOpen() || recompile)
        {
            file.Close();
            // A file just compiled that still does not load is not compiled
            // again.
            if (compiled)
            {
                LOG_ERROR(errorPrefix, "unable to load compiled file '%s'", cacheName.asChar());
                result = 2;
                break;
            }
            result = Compile(cacheName, sourceName);
            if (result != 0)
                break;
            compiled = true;
            __SetFileTime(cacheName.asChar(), sourceTime);
            if (file.Open(cacheName, ReadTemporary) != FileStreamOpened)
            {
                result = 2;
                break;
            }
        }
        recompile = true;
        if (program.LoadFromStream(file) == TCommandProgram::LoadOk)
            break;
    }
    file.Close();

    if (system && g_FileSystemLock)
        g_FileSystemLock->Lock();
    if (result == 0)
    {
        if (system)
            LOG_PRINT(prefix, "execute");
        ++runDepth;
        program._Execute();
        --runDepth;
    }
    currentScript = callerScript;
    currentInstruction = callerInstruction;
    return result;
}

// Only the cache folder itself is searched; nothing else lies below it.
void TCommandManager::PurgeCache()
{
    char folder[1024];
    snprintf(folder, sizeof(folder), "%s%s", __GetTempPath(), CacheFolder());
    for (TFindFile search(__Format("%s*.qcom", folder)); search.Found(); search.Next())
    {
        if (!(search.Match().attributes & FileAttributeFolder))
            remove(__Format("%s%s", folder, search.Match().name));
    }
}
