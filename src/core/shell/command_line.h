// Tokens of the program's command line.
#pragma once

#include <cstddef>
#include <string>

namespace orvel {

// Takes the next token off the front of line (NUL-terminated, writable) into token
// (tokenSize bytes, always NUL-terminated, cut to fit) and removes it, with the spaces
// behind it, from the line. A token in double quotes may hold spaces and may be empty.
// Returns 1 when a token was taken, 0 when there is none (empty line, or an unterminated
// quote, which leaves the line unchanged); on 0 the token is empty.
int NextCommandToken(char* line, char* token, size_t tokenSize);

enum class CommandLineName { kNone, kFile, kTooLong };

// The file named on a command line: the first token after the program path that does not
// begin with '-'; none when there is no such token or when an empty quoted token comes first.
// The whole line is read, however long. A name that fits file (fileSize bytes with its NUL)
// is copied there (kFile); a longer one is not cut, since a cut name could be another file:
// file stays empty and the result is kTooLong, so the caller can refuse it.
// Options take part in that walk as tokens beginning with '-' (see ParseCommandLine).
CommandLineName CommandLineFile(const char* commandLine, char* file, size_t fileSize);

// What a command line asks for besides its file. Options are tokens "-name:value" (the name
// in any case), anywhere on the line; the value may be quoted after the colon
// (-ksy:"C:\My Descriptions\png.ksy") or the whole token may be ("-ksy:C:\My Files\a.ksy").
// Other tokens beginning with '-' are skipped, as they always were.
struct CommandLineOptions {
  std::string file;                // as CommandLineFile finds it, however long; empty: none
  std::string description;         // -ksy:DESC.ksy, the structure description to apply
  std::string jsonOutput;          // -json:OUT.json, export the structure tree and exit
  std::string descriptionsFolder;  // -ksy-path:DIR, where absolute imports are looked up
};
CommandLineOptions ParseCommandLine(const char* commandLine);

}  // namespace orvel
