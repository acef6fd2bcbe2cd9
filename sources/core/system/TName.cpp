#include "core/system/TName.h"

#include "core/system/TNameManager.h"
#ifdef QUELLARY_UPDATER
#include "core/system/Assertion.h"
#include "core/system/TSystemLog.h"
#endif
#include "core/system/templates/TextLength.h"

#include <cassert>
#include <climits>
#include <cstdlib>
#include <cstring>

void TName::Set(const char* text, int intern)
{
#ifdef QUELLARY_UPDATER
    // The update program keeps the text of every name it makes.
    if (!text)
        __AssertionFailed("TName::Set", "text");
    intern = 1;
#endif
    value = text ? NameHash(text, TextLength(text), 0) : 0;
    if (intern && text && g_NameManager)
        g_NameManager->Add(value, text);
}

const char* TName::asChar() const
{
    if (!g_NameManager)
        return "";
    const char* text = g_NameManager->Find(value);
#ifdef QUELLARY_UPDATER
    if (!text)
        LOG_WARNING("TNameManager::asChar(): warning: ", "unable to find name 0x%08x", value);
#endif
    return text ? text : "";
}

void TName::Keep(TName name)
{
    assert(g_NameManager && "the name manager must exist");
    const char* text = g_NameManager->Find(name.value);
    g_NameManager->AddKept(name.value, text ? text : "");
}

int TName::ToInt() const
{
    const long value = strtol(asChar(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Only the leading decimal characters take part, so hexadecimal texts,
// "inf" and "nan" read as their decimal prefix, as a decimal reader sees them.
float __NameToFloat(TName name)
{
    const char* text = name.asChar();
    char decimal[64];
    int length = 0;
    while (length < static_cast<int>(sizeof(decimal)) - 1 && text[length] &&
           strchr("0123456789+-.eE", text[length]))
    {
        decimal[length] = text[length];
        ++length;
    }
    decimal[length] = 0;
    return strtof(decimal, nullptr);
}
