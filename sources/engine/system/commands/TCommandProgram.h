#pragma once
// TCommandProgram: a command script compiled into instructions. The language
// is statements of a command name and up to six parameter words, separated by
// line feeds or ';'. Words end at blanks, tabs, carriage returns, line feeds
// and ';'; double quotes group any characters into one word; "//" starts a
// comment that runs to the end of the line. Every word becomes a name.
//
// Three passes run one after another: Parse (text to instructions), Resolve
// (each command is looked up once and may prepare its instruction; errors are
// silent) and _Execute (the commands run in order; a failing command only
// prints its own error). A program is emptied at the start of every parse.
//
// Literal names are the words whose text must travel with a compiled script:
// quoted words, words that start like a number (a digit, a sign or a point)
// and the names of undeclared commands. The compiled form (WriteToStream,
// LoadFromStream) is the "cp10" file of the script cache.

#include "core/system/NameHash.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/system/commands/TCommand.h"

#include <cstdint>

class TStream;

// The word that separates statements; a word whose text is "<__NC__>" acts as
// one too.
inline constexpr TName StatementBreakName{NameHash("<__NC__>")};
inline constexpr const char StatementBreakText[] = "<__NC__>";

class TCommandProgram
{
public:
    static constexpr int FirstCapacity = 128;
    static constexpr int MaxWordLength = 127;
    // Seconds a command may take before its run is logged.
    static constexpr double SlowCommandSeconds = 0.1;

    static constexpr uint32_t Magic = 0x30317063; // "cp10"
    static constexpr int HeaderSize = 20;
    static constexpr int InstructionSize = 56;
    // Results of LoadFromStream.
    static constexpr int LoadOk = 0;
    static constexpr int LoadHeaderShort = 1;
    static constexpr int LoadWrongMagic = 2;
    static constexpr int LoadSignatureDiffers = 3;
    static constexpr int LoadInstructionsShort = 4;
    static constexpr int LoadInvalid = 5;

    // Nanosecond counter used to time commands.
    using TClock = int64_t (*)();

    TCommandProgram() = default;
    TCommandProgram(const TCommandProgram&) = delete;
    TCommandProgram& operator=(const TCommandProgram&) = delete;

    // Empties the program and compiles the text; 0. A quote left open and a
    // control character outside quotes and comments are reported as errors
    // of the current script, at the line where they stand (the first fault
    // each text only); the program is still built as the language says.
    int Parse(const char* text);
    // Empties the program and cuts the text into words only.
    void Tokenize(const char* text);
    // Looks every command up and runs its resolve pass; 0.
    int Resolve();
    // Runs the instructions; 0.
    int _Execute();
    void Clear();

    // The compiled form with the given signature.
    void WriteToStream(TStream& stream, uint32_t signature) const;
    // Reads a compiled form written for the command manager's current
    // signature; LoadOk or the reason it was refused. Everything read is
    // checked before the program or the name manager is changed.
    int LoadFromStream(TStream& stream);

    const DArray<TName, 0>& Words() const { return words; }
    const DArray<TName, 0>& LiteralNames() const { return literalNames; }
    const DArray<TCommandInstruction, 0>& Instructions() const { return instructions; }

    // Replaces the clock that times commands; null restores the coarse
    // monotonic clock.
    static void SetClock(TClock clock);

private:
    void _Prepare();
    void _EndWord(const char* start, int length, bool literal);
    void _AddLiteral(TName name);
    void _Build();

    DArray<TName, 0> words;
    DArray<TName, 0> literalNames;
    DArray<TCommandInstruction, 0> instructions;

    // The first fault of the last tokenized text: its line (0 for none) and
    // the control character met there (0 for a quote left open).
    int32_t faultLine = 0;
    int32_t faultCharacter = 0;
};
