#pragma once
// TCommand: a console command. Each command is one class, TCommand followed
// by its identifier (TCommandquit), with one static instance. Identifiers are
// registered with '_' between words and typed with '.': the instance's name
// is the name of the dotted text ("command.list" for command_list).
//
// Registration: the static instance is the node of an intrusive list whose
// head is constant-initialised, so instances in any unit register in any
// order, before or after the command manager exists. The node holds only
// literals and allocates nothing; the command manager interns the names and
// enters the node into its sorted set. Instances must be statics: the list
// keeps them for the whole process and nothing unlinks them.
//
// A command receives its compiled statement, TCommandInstruction, twice: once
// in the resolve pass (resolve flag 1), where it may look names up and keep
// positions in the instruction's four cache words, and once per run (flag 0).

#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "core/system/templates/SString.h"

#include <cstdint>

// One compiled statement: the command's name, up to six parameter names, the
// line it stands on, the command's position in the command set (-1 when it is
// missing) and four words a command keeps from its resolve pass (-1 until
// set). Plain 32-bit words only, so it is also the compiled file's record.
struct TCommandInstruction
{
    static constexpr int MaxParameters = 6;
    // A statement that had more than six parameter words; it is reported and
    // never handed to its command.
    static constexpr int TooManyParameters = MaxParameters + 1;

    TName command;
    int32_t count;
    TName parameters[MaxParameters];
    int16_t line;
    int16_t reserved;
    int32_t index;
    int32_t cache[4];
};

static_assert(sizeof(TCommandInstruction) == 56, "an instruction is 56 bytes");

// Completion texts and their descriptions, at most 127 characters each.
using TCompletionText = SString<128>;
using TCompletionList = DArray<TCompletionText, 1>;

class TCommand
{
public:
    static constexpr int MaxIdentifierLength = 127;

    // The node stores the literals; the name is made when the command manager
    // registers it.
    TCommand(const char* identifier, const char* shortHelp, const char* longHelp, int flags);

    virtual void Execute(TCommandInstruction& instruction, int resolve) = 0;

    // Adds completions for the word being typed: prefix is the complete words
    // each followed by a blank, wordCount their number, partial the word being
    // typed. The default adds nothing.
    virtual void GetCompletion(const char* prefix, int wordCount, const char* partial, TCompletionList& completions,
                               TCompletionList& descriptions);

    TName name;
    // Nonzero hides the command from command_list and from completion.
    int32_t flags;
    const char* shortHelp;
    const char* longHelp;

    // The registration node.
    const char* identifier;
    TCommand* next = nullptr;

    static TCommand* First() { return s_First; }

    // The dotted form of an identifier ('_' becomes '.'), hashed, and interned
    // when intern is nonzero. Identifiers longer than MaxIdentifierLength are
    // a programming error.
    static TName DottedName(const char* identifier, int intern);

protected:
    // Statics only; the destructor stays trivial so nothing runs at exit.
    ~TCommand() = default;

private:
    static TCommand* s_First;
    static TCommand** s_Tail;
};

// Appends a completion and its description, each cut to 127 characters.
void AddCompletion(TCompletionList& completions, TCompletionList& descriptions, const char* completion,
                   const char* description);
