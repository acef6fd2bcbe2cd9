#pragma once
// TLevelSource: the statements of a level source and the files it includes.
// A source is UTF-8 text, one statement a line: a kind word, then key=value
// pairs; '#' starts a comment outside quotes. A value is an integer, a real,
// a vector "x,y,z", "quoted text" or a word; the schema of each kind
// (LevelSchema.h) says which keys it takes and of what sort. The line
// `include "FILE"` reads FILE, relative to the including file, in place.
//
// Every fault stops the reading with "FILE(LINE): error: TEXT" (TContentError)
// naming the file and line where it stands.
#include "tools/content/ShaderContent.h"

#include <cstdint>
#include <string>
#include <vector>

struct TLevelValue
{
    enum TSort
    {
        Integer,
        Real,
        Vector,
        Text,
        Word
    };

    TSort sort = Word;
    // The value as written (without the quotes of a text).
    std::string text;
    int64_t integer = 0;
    // A real, or an integer's value as a real.
    double real = 0.0;
    float vector[3] = {};
};

struct TLevelStatement
{
    std::string kind;
    std::string file;
    int line = 0;
    std::vector<std::pair<std::string, TLevelValue>> values;

    // The value of the key, or null when the statement has none.
    const TLevelValue* Find(const std::string& key) const;
    // The key's value, or the fallback when absent.
    int64_t Integer(const std::string& key, int64_t fallback) const;
    double Real(const std::string& key, double fallback) const;
    // x, y, z of the key, or the fallback's.
    void Vector(const std::string& key, const float fallback[3], float out[3]) const;
    std::string Text(const std::string& key, const std::string& fallback) const;
};

class TLevelSource
{
public:
    static constexpr int MaxIncludeDepth = 8;

    // Reads the file and its includes; false with the first error.
    bool Read(const std::string& path, TContentError& error);

    const std::vector<TLevelStatement>& Statements() const { return statements; }

    // One line's statement, checked against the schema; false with the
    // error, reported at file and line.
    static bool ParseLine(const std::string& line, const std::string& file, int number, TLevelStatement& statement,
                          TContentError& error);

private:
    bool _ReadFile(const std::string& path, const std::string& includer, int includerLine, int depth,
                   TContentError& error);

    std::vector<TLevelStatement> statements;
};
