// Console output and the environment variables that output texts refer to.
#include "engine/system/commands/TCommandManager.h"

#include "core/system/Abort.h"
#include "core/system/Format.h"
#include "core/system/SystemFolders.h"
#include "core/system/TNameManager.h"
#include "core/system/TSystemLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// "$(name)" of an environment variable's name; empty when its text is unknown
// or too long to be referred to.
bool MakeReference(TName name, char* reference, int size)
{
    const char* text = name.asChar();
    if (!*text)
        return false;
    // snprintf returns the length the whole text needs, so a result of size or more means it was
    // cut. With 160 bytes, names of up to 156 characters fit beside the three characters "$()" and
    // the closing zero.
    const int length = snprintf(reference, size, "$(%s)", text);
    return length > 0 && length < size;
}

} // namespace

void TCommandManager::_InitializeEnvironment()
{
    SetEnvironment(TName("version"), TName(VersionText));
    SetEnvironment(TName("directorytemp"), TName(__GetTempPath()));
    SetEnvironment(TName("directoryuser"), TName(__Format("%s/My Games", __GetDocumentsPath())));
}

void TCommandManager::SetSaveEnvironment(const char* project)
{
    // Without a data path the save directory is the relative folder "save", and the project name
    // is not used.
    const char* data = __GetDataPath();
    SetEnvironment(TName("directorysave"), TName(*data ? __Format("%s/%s", data, project) : "save"));
}

void TCommandManager::SetEnvironment(TName name, TName value)
{
    // An existing name is looked up first, so its value can still be replaced when the set is
    // full; the limit stops only new names.
    const int index = environment.Find(name);
    if (index >= 0)
    {
        environment[index].value = value;
    }
    else if (environment.Count() >= MaxEnvironment)
    {
        // A level with many input actions can ask for more variables than
        // the set holds; the variable is left unset rather than ending the
        // program.
        LOG_ERROR("TCommandManager::SetEnvironment(): error: ", "environment full, '%s' not set", name.asChar());
        return;
    }
    else
    {
        environment.Insert({name, value});
    }
    // Kept whether or not a cluster is loaded, so both texts print after any
    // later load.
    if (g_NameManager)
    {
        __KeepName(name.Value(), name.asChar());
        __KeepName(value.Value(), value.asChar());
    }
}

// Returns the given pointer itself when there is no '$', otherwise a static buffer that the next
// expanding call overwrites. Callers must use or copy the result before then.
const char* TCommandManager::ExpandEnvironment(const char* text)
{
    if (!text || !*text || !strchr(text, '$'))
        return text;
    static char buffer[PrintBufferSize];
    const int last = PrintBufferSize - 1;
    int length = static_cast<int>(strnlen(text, last));
    // The text may be the result of an earlier call and so lie in this same buffer, hence memmove.
    memmove(buffer, text, length);
    buffer[length] = 0;

    // Variables are replaced one after another in table order. A reference brought in by a value
    // is therefore expanded only if its variable comes later in the table.
    for (int e = 0; e < environment.Count(); ++e)
    {
        char reference[160];
        if (!MakeReference(environment[e].key, reference, sizeof(reference)))
            continue;
        const char* value = environment[e].value.asChar();
        const int referenceLength = static_cast<int>(strlen(reference));
        const int valueLength = static_cast<int>(strlen(value));
        int position = 0;
        while (char* found = strstr(buffer + position, reference))
        {
            // What does not fit the buffer is cut off at its end.
            const int at = static_cast<int>(found - buffer);
            const int tail = length - at - referenceLength;
            // The value gets the room first and the tail what is left, so the length never exceeds
            // last. With "$(v)" at 1 in "a$(v)b" and a value of 7 characters, inserted is 7, kept
            // is 1 and the new length 9. If only 2 characters are left before last, 2 are inserted
            // and no tail is kept.
            int inserted = valueLength < last - at ? valueLength : last - at;
            int kept = tail < last - at - inserted ? tail : last - at - inserted;
            // The tail moves before the value is written, as a value longer than the reference
            // would overwrite it.
            memmove(buffer + at + inserted, found + referenceLength, kept);
            memcpy(buffer + at, value, inserted);
            length = at + inserted + kept;
            buffer[length] = 0;
            // The search goes on behind the inserted value, so a value containing its own
            // reference does not loop forever.
            position = at + inserted;
            if (position >= length)
                break;
        }
    }
    return buffer;
}

// The wide form works in the caller's target and aborts where the other form cuts. The capacity
// counts characters including the closing zero, and a null text gives an empty target.
void TCommandManager::ExpandEnvironment(const char16_t* text, char16_t* target, int capacity)
{
    int length = 0;
    while (text && text[length])
        ++length;
    if (length + 1 > capacity)
        ABORT("TCommandManager::ExpandEnvironment", "insufficient target size");
    if (length > 0)
        memmove(target, text, sizeof(char16_t) * length);
    target[length] = 0;

    bool hasDollar = false;
    for (int i = 0; i < length && !hasDollar; ++i)
        hasDollar = target[i] == u'$';
    if (!hasDollar)
        return;

    for (int e = 0; e < environment.Count(); ++e)
    {
        char reference[160];
        if (!MakeReference(environment[e].key, reference, sizeof(reference)))
            continue;
        const char* value = environment[e].value.asChar();
        const int referenceLength = static_cast<int>(strlen(reference));
        const int valueLength = static_cast<int>(strlen(value));
        int position = 0;
        while (position + referenceLength <= length)
        {
            int at = position;
            for (; at + referenceLength <= length; ++at)
            {
                int k = 0;
                // Widened through unsigned char, as a byte from 0x80 up could otherwise turn
                // negative and never equal the wide character.
                while (k < referenceLength && target[at + k] == static_cast<unsigned char>(reference[k]))
                    ++k;
                if (k == referenceLength)
                    break;
            }
            if (at + referenceLength > length)
                break;
            // Checked before anything moves: replacing 4 characters by 7 in a text of 10 gives 13
            // and needs a capacity of 14.
            const int newLength = length - referenceLength + valueLength;
            if (newLength + 1 > capacity)
                ABORT("TCommandManager::ExpandEnvironment", "insufficient target size");
            // The extra one carries the closing zero along with the tail.
            memmove(target + at + valueLength, target + at + referenceLength,
                    sizeof(char16_t) * (length - at - referenceLength + 1));
            for (int k = 0; k < valueLength; ++k)
                target[at + k] = static_cast<unsigned char>(value[k]);
            length = newLength;
            position = at + valueLength;
        }
    }
}

void TCommandManager::Print(const char* format, ...)
{
    char text[PrintBufferSize];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    // The result lies in the local text or in the shared static buffer, so a listener must copy
    // what it wants to keep.
    const char* expanded = ExpandEnvironment(text);
    if (listener)
        listener->OnOutput(expanded, TCommandMethods::OutputNormal);
}

void TCommandManager::PrintError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // Outside a running instruction the line is 0, which makes _EmitError leave out the script
    // name and line.
    _EmitError(currentInstruction ? currentInstruction->line : 0, format, arguments);
    va_end(arguments);
}

// For errors found while a script is parsed: its own instructions are not running yet, so the line
// has to come from the caller.
void TCommandManager::PrintScriptError(int line, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    _EmitError(line, format, arguments);
    va_end(arguments);
}

// The console's error line, and the same error in the log, where it stays
// after the console is gone (a settings script runs before anyone can see
// the console).
void TCommandManager::_EmitError(int lineNumber, const char* format, va_list arguments)
{
    // TCommandProgram::Resolve clears this flag during its trial pass over the commands, so errors
    // raised there reach neither the log nor the console.
    if (!errorOutput)
        return;
    char text[PrintBufferSize];
    vsnprintf(text, sizeof(text), format, arguments);
    const char* message = ExpandEnvironment(text);
    const bool inScript = !currentScript.IsEmpty() && lineNumber > 0;
    char head[ErrorLineCapacity];
    if (inScript)
        snprintf(head, sizeof(head), "^I%s(%d): error: ", currentScript.asChar(), lineNumber);
    else
        snprintf(head, sizeof(head), "^Ierror: ");
    // The log gets the message apart from the console's head, before the line is limited to
    // ErrorLineCapacity.
    if (inScript)
        LOG_ERROR("TCommandManager::PrintError(): error: ", "%s(%d): %s", currentScript.asChar(), lineNumber, message);
    else
        LOG_ERROR("TCommandManager::PrintError(): error: ", "%s", message);
    SString<ErrorLineCapacity> line(head);
    // Head and message share the capacity: the plain head takes 9 characters, leaving
    // ErrorLineCapacity - 10 for the message.
    if (line.Length() + static_cast<int>(strlen(message)) > ErrorLineCapacity - 1)
        LOG_WARNING("TCommandManager::PrintError(): warning: ", "error line cut to %d characters: %s",
                    ErrorLineCapacity - 1, message);
    line.Append(message, 1);
    if (listener)
        listener->OnOutput(line.c_str(), TCommandMethods::OutputError);
}
