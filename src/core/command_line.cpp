// Stub (to be written).
#include "core/command_line.h"
namespace orvel {
int NextCommandToken(char*, char* token, size_t) { token[0] = 0; return 0; }
void CommandLineFile(const char*, char* file, size_t) { file[0] = 0; }
}  // namespace orvel
