#pragma once
// TCommandMethods: the console listener. The command manager hands every line
// of output to its one listener (the console registers itself); the input
// manager uses the same interface to put text into the console's input line.
// Every operation does nothing by default.

class TCommandMethods
{
public:
    static constexpr int OutputNormal = 0;
    static constexpr int OutputError = 1;

    virtual ~TCommandMethods() = default;

    // One line of output of the given kind.
    virtual void OnOutput(const char* text, int kind)
    {
        (void)text;
        (void)kind;
    }
    // Replaces the input line.
    virtual void OnSetInput(const char* text) { (void)text; }
    // Appends to the input line.
    virtual void OnAppendInput(const char* text) { (void)text; }
};
