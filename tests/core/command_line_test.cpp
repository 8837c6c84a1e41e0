#include "core/shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvel {
namespace {

// All tokens of a line, and what is left of it when the tokens run out.
struct Split {
  std::vector<std::string> tokens;
  std::string rest;
};

Split Tokens(const std::string& text) {
  std::vector<char> line(text.begin(), text.end());
  line.push_back('\0');
  Split split;
  char token[260];
  while (NextCommandToken(line.data(), token, sizeof token) == 1) split.tokens.emplace_back(token);
  EXPECT_STREQ(token, "") << "a failed call leaves the token empty";
  split.rest = line.data();
  return split;
}

TEST(CommandToken, SplitsAtSpacesAndQuotes) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
    const char* rest;
  };
  const Case cases[] = {
      {"", {}, ""},
      {"a", {"a"}, ""},
      {"prog   file.bin  ", {"prog", "file.bin"}, ""},
      {"\"C:\\Program Files\\orvel.exe\" \"my file.bin\"",
       {"C:\\Program Files\\orvel.exe", "my file.bin"}, ""},
      // Only the space separates; a quote inside a token is an ordinary character.
      {"a\tb c\"d e", {"a\tb", "c\"d", "e"}, ""},
      // A closing quote ends the token even when text follows it directly.
      {"\"ab\"cd", {"ab", "cd"}, ""},
      {"\"\" x", {"", "x"}, ""},
      // An unterminated quote stops the walk and leaves the line as it was.
      {"prog \"open file", {"prog"}, "\"open file"},
      {"   ", {""}, ""},  // a line of spaces holds one empty token
  };
  for (const Case& c : cases) {
    const Split split = Tokens(c.line);
    EXPECT_EQ(split.tokens, c.tokens) << "line [" << c.line << "]";
    EXPECT_EQ(split.rest, c.rest) << "line [" << c.line << "]";
  }
}

TEST(CommandToken, LongTokenIsCutToItsBuffer) {
  char line[] = "abcdefghij rest";
  char token[5];
  ASSERT_EQ(NextCommandToken(line, token, sizeof token), 1);
  EXPECT_STREQ(token, "abcd");
  EXPECT_STREQ(line, "rest");
}

TEST(CommandLine, FileIsTheFirstNameAfterTheProgram) {
  struct Case {
    const char* line;
    const char* file;
  };
  const Case cases[] = {
      {"\"C:\\Program Files\\Orvel\\orvel.exe\" \"C:\\My Data\\dump 1.bin\"", "C:\\My Data\\dump 1.bin"},
      {"C:\\orvel\\orvel.exe C:\\data\\dump.bin", "C:\\data\\dump.bin"},
      {"orvel.exe -x file.bin", "file.bin"},
      {"orvel.exe -x -", ""},
      {"orvel.exe -", ""},
      {"orvel.exe", ""},
      {"orvel.exe first.bin second.bin", "first.bin"},
      {"orvel.exe \"first.bin", ""},
      {"orvel.exe \"\" file.bin", ""},
      {"orvel.exe   ", ""},
  };
  for (const Case& c : cases) {
    char file[260] = "junk";
    CommandLineFile(c.line, file, sizeof file);
    EXPECT_STREQ(file, c.file) << "line [" << c.line << "]";
  }
}

// The whole line is read; a name that does not fit the file buffer is reported, never cut
// (a cut name could be another file).
TEST(CommandLine, LongNamesAreReportedNotCut) {
  const std::string program = "C:\\orvel.exe ";
  struct Case {
    std::string line;
    CommandLineName result;
    std::string file;
  };
  const std::string longest(259, 'e');  // the longest name a 260-byte buffer holds
  const Case cases[] = {
      {program + "short.bin " + std::string(600, 'x'), CommandLineName::kFile, "short.bin"},
      {program + longest, CommandLineName::kFile, longest},
      {program + longest + "e", CommandLineName::kTooLong, ""},
      {program + std::string(300, 'n'), CommandLineName::kTooLong, ""},
      {program + "\"" + std::string(300, 'q') + "\"", CommandLineName::kTooLong, ""},
      {program + "-" + std::string(400, 'o') + " name.bin", CommandLineName::kFile, "name.bin"},
      {program + "\"" + std::string(300, 'u'), CommandLineName::kNone, ""},  // unterminated
      {program, CommandLineName::kNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40) + "... of " + std::to_string(c.line.size()));
    char file[260] = "junk";
    EXPECT_EQ(CommandLineFile(c.line.c_str(), file, sizeof file), c.result);
    EXPECT_EQ(std::string(file), c.file);
  }
  char small[6] = "junk";
  EXPECT_EQ(CommandLineFile("orvel.exe longname.bin", small, sizeof small),
            CommandLineName::kTooLong);
  EXPECT_STREQ(small, "");
}

TEST(CommandLine, StructureOptions) {
  struct Case {
    const char* line;
    CommandLineOptions expected;
  };
  const Case cases[] = {
      {"orvel.exe -ksy:png.ksy image.png", {"image.png", "png.ksy", "", ""}},
      {"orvel.exe -ksy:png.ksy -json:out.json image.png", {"image.png", "png.ksy", "out.json", ""}},
      // Anywhere on the line, in any case, the last of one name wins.
      {"orvel.exe image.png -JSON:out.json -Ksy:a.ksy -ksy:b.ksy", {"image.png", "b.ksy", "out.json", ""}},
      {"orvel.exe -ksy-path:C:\\ksy -ksy:png.ksy x", {"x", "png.ksy", "", "C:\\ksy"}},
      // A value quoted after the colon, or the whole option quoted, may hold spaces.
      {"orvel.exe -ksy:\"C:\\My Files\\png.ksy\" \"my image.png\"",
       {"my image.png", "C:\\My Files\\png.ksy", "", ""}},
      {"orvel.exe \"-json:C:\\out dir\\o.json\" f", {"f", "", "C:\\out dir\\o.json", ""}},
      {"orvel.exe -ksy-path:\"D:\\desc riptions\" -x f", {"f", "", "", "D:\\desc riptions"}},
      // An unknown option, an option without its colon, and an empty value stay skipped.
      {"orvel.exe -ksyx:a -ksy -json: file.bin", {"file.bin", "", "", ""}},
      // An unterminated quote after the colon leaves the token as the tokenizer cuts it.
      {"orvel.exe -ksy:\"a b", {"b", "\"a", "", ""}},
      {"orvel.exe", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    const CommandLineOptions got = ParseCommandLine(c.line);
    EXPECT_EQ(got.file, c.expected.file) << c.line;
    EXPECT_EQ(got.description, c.expected.description) << c.line;
    EXPECT_EQ(got.jsonOutput, c.expected.jsonOutput) << c.line;
    EXPECT_EQ(got.descriptionsFolder, c.expected.descriptionsFolder) << c.line;
  }
  char file[260];
  EXPECT_EQ(CommandLineFile("orvel.exe -ksy:\"a b.ksy\" data.bin", file, sizeof file),
            CommandLineName::kFile);
  EXPECT_STREQ(file, "data.bin");
}

}  // namespace
}  // namespace orvel
