/*
 * Reads the variables of an update from its stream and puts their resolved values into texts that
 * contain "$(name)". Reading sets the resolved value at once for kinds 0 to 2 only; for other
 * kinds it must be filled in before expansion, or the variable expands to nothing. Expansion works
 * in place in one static buffer, so a result must be used or copied before the next call.
 */
#include "updater/UpdateVariables.h"

#include "core/stream/TStream.h"
#include "core/system/TSystemLog.h"
#include "updater/TUpdateResult.h"
#include "updater/UpdateFiles.h"

#include <cstdio>
#include <cstring>

// Variables are appended one by one, so after an early end of the stream the array still holds
// those read before the failure.
int __ReadUpdateVariables(int count, TStream* stream, DArray<TUpdateVariable, 0>* variables)
{
    for (int i = 0; i < count; ++i)
    {
        uint8_t kind[4];
        TString name;
        TString value;
        if (stream->Read(kind, 4) != 4 || !_Read(stream, &name) || !_Read(stream, &value))
        {
            LOG_ERROR("__ReadUpdateVariables(): error: ", "variable %d of %d ends early", i, count);
            return urInvalidUpdateData;
        }
        TUpdateVariable variable;
        // The kind is stored lowest byte first: 02 00 00 00 gives 2. The top byte is widened to
        // unsigned before its shift, so that a value of 128 or more does not overflow a signed
        // int.
        variable.kind =
            static_cast<int32_t>(kind[0] | kind[1] << 8 | kind[2] << 16 | static_cast<uint32_t>(kind[3]) << 24);
        variable.name = TName(name.Text());
        variable.value = TName(value.Text());
        if (variable.kind >= 0 && variable.kind <= 2)
            variable.resolved = variable.value;
        variables->Add(variable);
    }
    return 0;
}

const char* __ExpandVariables(const char* text, const DArray<TUpdateVariable, 0>& variables)
{
    // These texts come back as the caller's own pointer and leave the buffer untouched.
    if (!text || !*text || !strchr(text, '$'))
        return text;

    static char buffer[ExpansionBufferSize];
    int length = static_cast<int>(strlen(text));
    if (length >= ExpansionBufferSize)
    {
        LOG_ERROR("__ExpandVariables(): error: ", "'%.64s...' is too long", text);
        return nullptr;
    }
    // The text may itself be the result of an earlier call and so lie in this buffer, hence a move
    // that allows overlap.
    memmove(buffer, text, length + 1);

    for (int i = 0; i < variables.Count(); ++i)
    {
        char pattern[ExpansionBufferSize + 4];
        const char* name = variables[i].name.asChar();
        if (snprintf(pattern, sizeof(pattern), "$(%s)", name) >= ExpansionBufferSize)
            continue; // cannot occur in a text that fits the buffer
        const char* value = variables[i].resolved.IsEmpty() ? "" : variables[i].resolved.asChar();
        const int patternLength = static_cast<int>(strlen(pattern));
        const int valueLength = static_cast<int>(strlen(value));

        for (char* found = strstr(buffer, pattern); found; found = strstr(found, pattern))
        {
            // Checked before any byte moves, since the longer text and its terminator must fit the
            // buffer.
            if (length - patternLength + valueLength >= ExpansionBufferSize)
            {
                LOG_ERROR("__ExpandVariables(): error: ", "expanding '%.64s...' grows past %d characters", text,
                          ExpansionBufferSize - 1);
                return nullptr;
            }
            // The tail is what follows the pattern, moved together with its terminator. In
            // "$(DIR)/a" with the value "C:/x", length 8 less pattern 6 leaves a tail of 2; three
            // bytes move to offset 4 and the length becomes 6.
            const int tail = length - static_cast<int>(found - buffer) - patternLength;
            memmove(found + valueLength, found + patternLength, tail + 1);
            memcpy(found, value, valueLength);
            length += valueLength - patternLength;
            // Without this step a value that contains its own pattern would be found again and
            // again until the buffer is full.
            found += valueLength;
        }
    }
    return buffer;
}
