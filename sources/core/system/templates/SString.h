#pragma once
// SString: a fixed 8-bit text of at most N - 1 characters, stored inline. It is
// the character SArray of capacity N, so its failures name that instance
// ("SArray<char,1024,0>::SetCount").

#include "core/system/templates/SArray.h"

template <int N>
class SString : public SArray<char, N, 0>
{
public:
    SString() { this->Set(nullptr); }
    explicit SString(const char* text) { this->Set(text); }

    SString& operator=(const char* text)
    {
        this->Set(text);
        return *this;
    }

    const char* c_str() const { return this->Text(); }
    int Length() const { return this->Count() > 0 ? this->Count() - 1 : 0; }
};
