// Tokens of the program's command line. Only the space character separates tokens; a token
// that starts with a double quote runs to the next double quote and may hold spaces.
#include "core/shell/command_line.h"

#include <cstring>
#include <vector>

namespace orvel {

namespace {

// Copies count characters into token, cut to fit tokenSize with its terminator.
void CopyToken(const char* from, size_t count, char* token, size_t tokenSize) {
  if (tokenSize == 0) return;
  if (count > tokenSize - 1) count = tokenSize - 1;
  std::memcpy(token, from, count);
  token[count] = '\0';
}

// Skips the spaces at rest and moves what follows to the front of line.
void ShiftRest(char* line, const char* rest) {
  while (*rest == ' ') ++rest;
  std::memmove(line, rest, std::strlen(rest) + 1);
}

}  // namespace

int NextCommandToken(char* line, char* token, size_t tokenSize) {
  if (tokenSize > 0) token[0] = '\0';
  if (line[0] == '\0') return 0;
  if (line[0] == '"') {
    const char* close = std::strchr(line + 1, '"');
    if (close == nullptr) return 0;  // unterminated quote: the line stays as it was
    CopyToken(line + 1, static_cast<size_t>(close - line - 1), token, tokenSize);
    ShiftRest(line, close + 1);
    return 1;
  }
  const size_t length = std::strcspn(line, " ");
  CopyToken(line, length, token, tokenSize);
  ShiftRest(line, line + length);
  return 1;
}

CommandLineName CommandLineFile(const char* commandLine, char* file, size_t fileSize) {
  if (fileSize > 0) file[0] = '\0';
  std::vector<char> line(commandLine, commandLine + std::strlen(commandLine) + 1);
  std::vector<char> token(line.size());  // room for the whole line as one token
  NextCommandToken(line.data(), token.data(), token.size());  // the program's own path
  while (NextCommandToken(line.data(), token.data(), token.size()) == 1 && token[0] == '-') {
  }
  // The loop also stops at an empty quoted token, or at an unterminated quote: no file then.
  const size_t length = std::strlen(token.data());
  if (length == 0) return CommandLineName::kNone;
  if (length >= fileSize) return CommandLineName::kTooLong;
  std::memcpy(file, token.data(), length + 1);
  return CommandLineName::kFile;
}

}  // namespace orvel
