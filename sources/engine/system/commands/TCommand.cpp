/*
 * Builds the program's list of console commands as their objects are constructed. A command made
 * before the manager exists is only linked in, and the manager's constructor collects it later;
 * one made afterwards is linked and also entered at once. The helpers below turn an identifier
 * into the name that is typed, and append completions with their descriptions.
 */
#include "engine/system/commands/TCommand.h"

#include "engine/system/commands/TCommandManager.h"

#include <cassert>

// Constant initialisation gives both pointers their values before any constructor runs. The tail
// addresses the link to fill next, at first the head itself, so appending to an empty list needs
// no special case.
constinit TCommand* TCommand::s_First = nullptr;
constinit TCommand** TCommand::s_Tail = &TCommand::s_First;

TCommand::TCommand(const char* identifier, const char* shortHelp, const char* longHelp, int flags)
    : flags(flags), shortHelp(shortHelp ? shortHelp : ""), longHelp(longHelp ? longHelp : ""), identifier(identifier)
{
    // Appended, so that the manager meets the nodes in registration order and
    // the first of two equal names wins.
    *s_Tail = this;
    s_Tail = &next;
    if (g_CommandManager)
        g_CommandManager->AddCommand(identifier, this->shortHelp, this->longHelp, this, flags);
}

void TCommand::GetCompletion(const char*, int, const char*, TCompletionList&, TCompletionList&) {}

TName TCommand::DottedName(const char* identifier, int intern)
{
    char dotted[MaxIdentifierLength + 1];
    int length = 0;
    // Stopping at 127 characters leaves the last byte of the buffer for the terminating zero.
    for (; identifier[length] && length < MaxIdentifierLength; ++length)
        dotted[length] = identifier[length] == '_' ? '.' : identifier[length];
    assert(!identifier[length] && "console identifiers are short");
    dotted[length] = 0;
    return TName(dotted, intern);
}

void AddCompletion(TCompletionList& completions, TCompletionList& descriptions, const char* completion,
                   const char* description)
{
    // Each call adds one entry to both lists, a null text as an empty one, so equal positions
    // belong together.
    TCompletionText text;
    text.Append(completion ? completion : "", 1);
    completions.Add(text);
    text.Set(nullptr);
    text.Append(description ? description : "", 1);
    descriptions.Add(text);
}
