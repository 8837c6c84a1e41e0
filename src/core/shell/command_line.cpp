// Tokens of the program's command line. Only the space character separates tokens; a token
// that starts with a double quote runs to the next double quote and may hold spaces.
#include "core/shell/command_line.h"

#include <cctype>
#include <cstring>
#include <string_view>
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

// NextCommandToken, except that an option whose value is quoted right after its first colon
// (-name:"value with spaces") is one token, "-name:value with spaces".
int NextArgument(char* line, char* token, size_t tokenSize) {
  if (line[0] == '-') {
    const size_t length = std::strcspn(line, " ");
    const size_t colon = std::strcspn(line, ": ");
    if (colon < length && line[colon + 1] == '"') {
      const char* open = line + colon + 1;
      const char* close = std::strchr(open + 1, '"');
      if (close != nullptr) {
        const size_t name = static_cast<size_t>(open - line);
        std::string joined(line, name);
        joined.append(open + 1, static_cast<size_t>(close - open - 1));
        CopyToken(joined.data(), joined.size(), token, tokenSize);
        ShiftRest(line, close + 1);
        return 1;
      }
    }
  }
  return NextCommandToken(line, token, tokenSize);
}

// The value of token when it is the option "-name:...", name matched in any case.
bool OptionValue(std::string_view token, std::string_view name, std::string* value) {
  if (token.size() < name.size() + 2 || token[0] != '-' || token[name.size() + 1] != ':')
    return false;
  for (size_t k = 0; k < name.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(token[k + 1])) != name[k]) return false;
  *value = std::string(token.substr(name.size() + 2));
  return true;
}

}  // namespace

CommandLineOptions ParseCommandLine(const char* commandLine) {
  CommandLineOptions options;
  std::vector<char> line(commandLine, commandLine + std::strlen(commandLine) + 1);
  std::vector<char> token(line.size());  // room for the whole line as one token
  NextCommandToken(line.data(), token.data(), token.size());  // the program's own path
  bool fileDecided = false;  // the file is the first token that is no option, if any
  while (NextArgument(line.data(), token.data(), token.size()) == 1) {
    const std::string_view text(token.data());
    if (!text.empty() && text[0] == '-') {
      std::string value;
      if (OptionValue(text, "ksy", &value)) {
        options.description = value;
      } else if (OptionValue(text, "json", &value)) {
        options.jsonOutput = value;
      } else if (OptionValue(text, "ksy-path", &value)) {
        options.descriptionsFolder = value;
      }
      continue;
    }
    // An empty quoted token where the file would be means no file, as it always did.
    if (!fileDecided) options.file = std::string(text);
    fileDecided = true;
  }
  return options;
}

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
  const std::string name = ParseCommandLine(commandLine).file;
  if (name.empty()) return CommandLineName::kNone;
  if (name.size() >= fileSize) return CommandLineName::kTooLong;
  std::memcpy(file, name.c_str(), name.size() + 1);
  return CommandLineName::kFile;
}

}  // namespace orvel
