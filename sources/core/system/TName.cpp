#include "core/system/TName.h"

#include "core/system/TNameManager.h"
#include "core/system/templates/TextLength.h"

#include <cassert>

void TName::Set(const char* text, int intern)
{
    value = text ? NameHash(text, TextLength(text), 0) : 0;
    if (intern && text && g_NameManager)
        g_NameManager->Add(value, text);
}

const char* TName::asChar() const
{
    if (!g_NameManager)
        return "";
    const char* text = g_NameManager->Find(value);
    return text ? text : "";
}

void TName::Keep(TName name)
{
    assert(g_NameManager && "the name manager must exist");
    const char* text = g_NameManager->Find(name.value);
    g_NameManager->AddKept(name.value, text ? text : "");
}
