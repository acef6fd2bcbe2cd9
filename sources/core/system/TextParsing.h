#pragma once
// Two small parsers that split a text in place.

// Splits "first.second[.rest]" in place: *first is the text up to the first
// '.', *second the text after it up to the next '.' or the end; each dot that
// ends a part becomes a zero. A text without a dot sets only *first.
void __SplitDottedName(char* text, char** first, char** second);

// Receives one command-line token: its name, its value (null when the token
// has no '='), 0, and the token's index counting from 0. Nonzero stops the
// parse.
using TCommandLineHandler = int (*)(const char* name, const char* value, int reserved, int index);

// Splits a command line in place into name[=value] tokens separated by
// blanks. Double quotes group blanks and '=' into a token and stay in it;
// consecutive blanks give empty tokens. 0 when every token was accepted, 1
// when the handler refused one.
int __ParseGameCommandLine(char* commandLine, TCommandLineHandler handler);
