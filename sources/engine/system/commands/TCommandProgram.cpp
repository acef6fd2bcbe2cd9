#include "engine/system/commands/TCommandProgram.h"

#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "engine/system/commands/TCommandManager.h"

#include <cstring>

namespace {

// Commands are timed only to log those slower than a tenth of a second, in
// hundredths: the coarse clock is fine enough, and a precise read per command
// would cost more than running a cached script's cheap commands.
TCommandProgram::TClock s_Clock = &TTimer::CoarseNanoseconds;

bool IsSeparator(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ';';
}

// A word that starts like a number keeps its whole text ("0x1F", "1e-3").
bool StartsLikeNumber(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

} // namespace

void TCommandProgram::SetClock(TClock clock)
{
    s_Clock = clock ? clock : &TTimer::CoarseNanoseconds;
}

void TCommandProgram::Clear()
{
    words.SetCount(0);
    literalNames.SetCount(0);
    instructions.SetCount(0);
}

void TCommandProgram::_Prepare()
{
    if (words.Capacity() == 0)
    {
        words._Resize(FirstCapacity);
        literalNames._Resize(FirstCapacity);
        instructions._Resize(FirstCapacity);
    }
    Clear();
}

int TCommandProgram::Parse(const char* text)
{
    Tokenize(text);
    _Build();
    if (faultLine > 0 && g_CommandManager)
    {
        if (faultCharacter != 0)
            g_CommandManager->PrintScriptError(faultLine, "unexpected control character 0x%02x", faultCharacter);
        else
            g_CommandManager->PrintScriptError(faultLine, "unterminated quote");
    }
    return 0;
}

void TCommandProgram::Tokenize(const char* text)
{
    _Prepare();
    faultLine = 0;
    faultCharacter = 0;
    if (!text)
        return;
    int start = 0;
    int slashes = 0;
    bool quoted = false;
    bool comment = false;
    // Lines as the instruction builder counts them: one per statement break.
    int line = 1;
    int quoteLine = 0;
    int i = 0;
    for (; text[i]; ++i)
    {
        const char c = text[i];
        if (quoted)
        {
            // Blanks, ';', line feeds and slashes belong to a quoted word.
            if (c == '"')
            {
                _EndWord(text + start + 1, i - start - 1, true);
                start = i + 1;
                quoted = false;
            }
            continue;
        }
        if (comment)
        {
            if (c == '\n')
            {
                comment = false;
                slashes = 0;
                words.Add(StatementBreakName);
                ++line;
                start = i + 1;
            }
            continue;
        }
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && !IsSeparator(c) && faultLine == 0)
        {
            faultLine = line;
            faultCharacter = byte;
        }
        slashes = c == '/' ? slashes + 1 : 0;
        if (slashes >= 2)
        {
            // The word being collected belongs to the comment.
            comment = true;
            continue;
        }
        if (IsSeparator(c))
        {
            if (i > start)
                _EndWord(text + start, i - start, StartsLikeNumber(text[start]));
            start = i + 1;
        }
        else if (c == '"')
        {
            // A quote inside a word ends the word before it; the quoted word
            // starts at the quote.
            if (i > start)
                _EndWord(text + start, i - start, StartsLikeNumber(text[start]));
            start = i;
            quoted = true;
            quoteLine = line;
        }
        if (c == '\n' || c == ';')
        {
            words.Add(StatementBreakName);
            ++line;
        }
    }
    if (quoted && faultLine == 0)
        faultLine = quoteLine;
    // An unclosed quote stays at the start of the last word.
    if (!comment && i > start)
        _EndWord(text + start, i - start, quoted || StartsLikeNumber(text[start]));
}

void TCommandProgram::_EndWord(const char* start, int length, bool literal)
{
    if (length > MaxWordLength)
    {
        LOG_WARNING("TCommandProgram::Parse(): warning: ", "word of %d characters cut to %d characters", length,
                    MaxWordLength);
        length = MaxWordLength;
    }
    char word[MaxWordLength + 1];
    memcpy(word, start, length);
    word[length] = 0;
    const TName name(word, 1);
    words.Add(name);
    if (literal)
        _AddLiteral(name);
}

// Literal names stay sorted by value, each once.
void TCommandProgram::_AddLiteral(TName name)
{
    int low = 0;
    int high = literalNames.Count();
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        if (literalNames[middle] < name)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < literalNames.Count() && literalNames[low] == name)
        return;
    literalNames.Add(name);
    for (int i = literalNames.Count() - 1; i > low; --i)
        literalNames[i] = literalNames[i - 1];
    literalNames[low] = name;
}

// Every statement break counts one line, so ';' advances the line number as a
// line feed does.
void TCommandProgram::_Build()
{
    int line = 1;
    int i = 0;
    while (i < words.Count())
    {
        if (words[i] == StatementBreakName)
        {
            ++line;
            ++i;
            continue;
        }
        TCommandInstruction instruction{};
        instruction.command = words[i];
        instruction.line = static_cast<int16_t>(line < INT16_MAX ? line : INT16_MAX);
        instruction.index = -1;
        for (int32_t& word : instruction.cache)
            word = -1;
        if (!g_CommandManager || g_CommandManager->FindCommand(words[i]) < 0)
            _AddLiteral(words[i]);
        for (++i; i < words.Count() && !(words[i] == StatementBreakName); ++i)
        {
            if (instruction.count < TCommandInstruction::MaxParameters)
                instruction.parameters[instruction.count++] = words[i];
            else
                instruction.count = TCommandInstruction::TooManyParameters;
        }
        instructions.Add(instruction);
    }
}

int TCommandProgram::Resolve()
{
    TCommandManager* manager = g_CommandManager;
    if (!manager)
        return 0;
    TCommandInstruction* caller = manager->currentInstruction;
    manager->errorOutput = 0;
    for (int i = 0; i < instructions.Count(); ++i)
    {
        TCommandInstruction& instruction = instructions[i];
        manager->currentInstruction = &instruction;
        instruction.index = manager->FindCommand(instruction.command);
        if (instruction.index >= 0 && instruction.count != TCommandInstruction::TooManyParameters)
            manager->GetCommand(instruction.index)->Execute(instruction, 1);
    }
    manager->currentInstruction = caller;
    manager->errorOutput = 1;
    return 0;
}

// The caller's current instruction comes back afterwards, so a script run
// from inside another (exec) leaves its caller's error prefix intact.
int TCommandProgram::_Execute()
{
    TCommandManager* manager = g_CommandManager;
    if (!manager)
        return 0;
    TCommandInstruction* caller = manager->currentInstruction;
    // One clock read per command: where one command ends the next starts,
    // unless an error line or a log line came between them.
    int64_t started = 0;
    bool stale = true;
    for (int i = 0; i < instructions.Count(); ++i)
    {
        TCommandInstruction& instruction = instructions[i];
        manager->currentInstruction = &instruction;
        if (instruction.count == TCommandInstruction::TooManyParameters)
        {
            manager->PrintError("'%s': too many parameters (at most %d)", instruction.command.asChar(),
                                TCommandInstruction::MaxParameters);
            stale = true;
            continue;
        }
        TCommand* command = instruction.index >= 0 && instruction.index < manager->GetCommandCount()
                                ? manager->GetCommand(instruction.index)
                                : nullptr;
        if (!command)
        {
            manager->PrintError("'%s': undeclared command", instruction.command.asChar());
            stale = true;
            continue;
        }
        if (stale)
            started = s_Clock();
        command->Execute(instruction, 0);
        const int64_t ended = s_Clock();
        const double seconds = static_cast<double>(ended - started) / 1e9;
        started = ended;
        stale = false;
        if (seconds > SlowCommandSeconds)
        {
            LOG_PRINT("TCommandProgram::_Execute(): ", "command '%s' time %.2fs", command->name.asChar(), seconds);
            stale = true;
        }
    }
    manager->currentInstruction = caller;
    return 0;
}
