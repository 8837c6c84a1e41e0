// Tokens of the program's command line.
#pragma once

#include <cstddef>

namespace orvel {

// Takes the next token off the front of line (NUL-terminated, writable) into token
// (tokenSize bytes, always NUL-terminated, cut to fit) and removes it, with the spaces
// behind it, from the line. A token in double quotes may hold spaces and may be empty.
// Returns 1 when a token was taken, 0 when there is none (empty line, or an unterminated
// quote, which leaves the line unchanged); on 0 the token is empty.
int NextCommandToken(char* line, char* token, size_t tokenSize);

// The file named on a command line: the first token after the program path that does not
// begin with '-'; empty when there is none or when an empty quoted token comes first.
// Works on a copy of the line cut to 260 characters; an unquoted name that runs into that
// cut is not taken (its tail is lost, so it could name another file), and a quoted one
// whose closing quote was cut off is an unterminated quote. The result is cut to fileSize.
void CommandLineFile(const char* commandLine, char* file, size_t fileSize);

}  // namespace orvel
