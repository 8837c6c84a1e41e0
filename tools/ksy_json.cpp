// ksy_json DESC.ksy FILE OUT.json [--ksy-path DIR]: evaluates a structure description over a
// file and writes the JSON tree. Exit 0 on success; 3 when the tree is written but a bound of
// the evaluation was reached (an error node in it names the bound); on failure, 1 with
// {"error": ...} written to OUT.json. Used by the comparison against the reference compiler.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/structure/structure.h"

namespace {

// Serves the description loader from disk; a failed open sets only the reason and leaves the text
// as it was.
class StdFiles : public orvel::ksy::DescriptionFiles {
 public:
  bool Read(const std::string& path, std::string* text, std::string* reason) override {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      *reason = "cannot open the file";
      return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
  }
  // Existence is tested by opening, so a file that cannot be opened for reading counts as absent.
  bool Exists(const std::string& path) override { return std::ifstream(path).good(); }
};

class FileReader : public orvel::ksy::ByteReader {
 public:
  explicit FileReader(const std::string& path) : f_(std::fopen(path.c_str(), "rb")) {
    // The length is the position after seeking to the end. If the open or the seek fails it stays
    // -1, which ok() turns into a failure.
    if (f_ && std::fseek(f_, 0, SEEK_END) == 0) length_ = std::ftell(f_);
  }
  ~FileReader() override {
    if (f_) std::fclose(f_);
  }
  bool ok() const { return f_ != nullptr && length_ >= 0; }
  int64_t Length() const override { return length_; }
  // Const, yet it moves the position of the shared FILE, so each call seeks first. A short read
  // returns false and may leave out partly filled.
  bool Read(int64_t offset, uint8_t* out, size_t n) const override {
    if (std::fseek(f_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, n, f_) == n;
  }

 private:
  std::FILE* f_;
  int64_t length_ = -1;
};

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

int Fail(const std::string& outPath, const std::string& message) {
  // Opening truncates, so the error object replaces a partly written tree.
  std::ofstream out(outPath, std::ios::binary);
  out << "{\"error\": " << Quote(message) << "}\n";
  std::cerr << "ksy_json: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string ksyPath;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--ksy-path" && i + 1 < argc) ksyPath = argv[++i];
    else args.push_back(a);
  }
  if (args.size() != 3) {
    std::cerr << "usage: ksy_json DESC.ksy FILE OUT.json [--ksy-path DIR]\n";
    // Without exactly three positional arguments no output path is certain, so the usage goes to
    // stderr alone.
    return 2;
  }
  StdFiles files;
  orvel::ksy::LoadError error;
  auto description = orvel::ksy::LoadDescription(args[0], files, ksyPath, &error);
  if (!description) return Fail(args[2], error.Text());
  FileReader reader(args[1]);
  if (!reader.ok()) return Fail(args[2], args[1] + ": cannot open the file");
  orvel::ksy::Tree tree(description, reader, orvel::ksy::Bounds{}, orvel::ksy::Retention::kRelease);
  std::string bound;
  std::ofstream out(args[2], std::ios::binary);
  bool ok = orvel::ksy::ExportJson(tree, [&](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    return static_cast<bool>(out);
  }, nullptr, &bound);
  // Closing flushes the buffer, so a late write error shows in the test below, and it releases the
  // path before Fail reopens it.
  out.close();
  if (!ok || !out) return Fail(args[2], args[2] + ": cannot write the output");
  // Checked after the write test, so a failed write exits with 1 even when a bound was reached.
  if (!bound.empty()) {
    std::cerr << "ksy_json: the tree is incomplete: " << bound << "\n";
    return 3;
  }
  return 0;
}
