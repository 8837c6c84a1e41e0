// Loading a structure description: the YAML read into types, fields, instances and enums,
// expressions parsed once, imports followed, and every mistake reported with its file, line
// and column.
#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include "core/structure/description_model.h"

namespace orvel::ksy {

// Turns description text into a linked model in two passes. ParseDescription hands the text to a
// Loader, which parses the YAML, loads the imports named in meta before the file's own types, and
// walks types, fields and enums depth first, filling the model in place. Once the whole set of
// files is in memory, a second pass works out which types and fields have a constant byte size,
// resolving names across files with ResolveType. A failing step returns false and its callers pass
// that straight up, so the first mistake ends the load and is the one reported. The Loader's
// current file decides where relative imports start and which path an error carries.
std::string LoadError::Text() const {
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

namespace {

// Bounds the files of one load, the main description counted in, so a long chain of imports ends
// with an error instead of recursing further.
constexpr size_t kMaxImports = 512;

// An integer as descriptions write them: decimal, 0x, 0o, 0b, with _ separators, signed.
bool ParseInteger(const std::string& text, int64_t* out) {
  // Separators are dropped before anything else is looked at, so they may stand anywhere: 1_000 is
  // 1000 and 0x_ff is 255.
  std::string t;
  for (char c : text) {
    if (c != '_') t += c;
  }
  bool negative = false;
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
    negative = t[i] == '-';
    ++i;
  }
  int base = 10;
  // A prefix counts only with a digit after it. A bare "0x" stays decimal and fails at the x, and
  // a leading zero alone does not mean octal: 010 is 10.
  if (t.size() - i > 2 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) base = 16;
  if (t.size() - i > 2 && t[i] == '0' && (t[i + 1] == 'b' || t[i + 1] == 'B')) base = 2;
  if (t.size() - i > 2 && t[i] == '0' && (t[i + 1] == 'o' || t[i + 1] == 'O')) base = 8;
  if (base != 10) i += 2;
  // Nothing but a sign, or an empty text, is not a number; without this check it would pass as 0.
  if (i >= t.size()) return false;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    int d;
    char c = t[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    // The letters a to f give 10 to 15 in any base, so this test is what refuses "1a" in decimal
    // and "2" in binary.
    if (d >= base) return false;
    // Tests before multiplying, because unsigned overflow would wrap unnoticed. With v =
    // 1844674407370955161 in base 10, a next digit of 5 still fits (it gives UINT64_MAX) and a 6
    // is refused.
    if (v > (UINT64_MAX - d) / base) return false;
    v = v * base + d;
  }
  *out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  // The digits are gathered unsigned, so the upper half of the 64-bit range is accepted and keeps
  // its bit pattern: 0xffffffffffffffff comes out as -1. On failure *out is left as it was.
  return true;
}

// "a::b" gives {"a", "b"}. The result has at least one part, since a text without "::" is one part
// and an empty text gives one empty part.
std::vector<std::string> SplitPath(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find("::", start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 2;
  }
  return parts;
}

std::string Trim(const std::string& s) {
  // The casts in the loops below matter: isspace is undefined for a negative char, which bytes
  // above 127 can be where char is signed.
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Splits "name(a, b)" into the name and the argument texts, commas inside brackets, parentheses
// and quotes not splitting. False when the parentheses do not close.
bool SplitCall(const std::string& text, std::string* name, std::vector<std::string>* args,
               bool* hasArgs) {
  // The name ends at the first parenthesis. hasArgs tells "name()" from "name", so a caller can
  // refuse even empty parentheses.
  size_t open = text.find('(');
  *hasArgs = open != std::string::npos;
  if (!*hasArgs) {
    *name = Trim(text);
    return true;
  }
  *name = Trim(text.substr(0, open));
  std::string rest = Trim(text.substr(open + 1));
  if (rest.empty() || rest.back() != ')') return false;
  // The closing parenthesis of the call goes first, so the depth counted below covers nested
  // brackets alone and has to be back at 0 at the end. "t(a, f(b, c))" gives the arguments "a" and
  // "f(b, c)".
  rest.pop_back();
  int depth = 0;
  char quote = 0;
  std::string current;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (quote) {
      current += c;
      // Inside double quotes a backslash carries the next character along, so an escaped quote
      // does not end the string. Single quotes have no escapes.
      if (c == '\\' && quote == '"' && i + 1 < rest.size()) current += rest[++i];
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if (c == ',' && depth == 0) {
      args->push_back(Trim(current));
      current.clear();
      continue;
    }
    current += c;
  }
  // Empty parentheses give no arguments, but once a comma was seen the last piece counts even when
  // empty: "t(a,)" gives "a" and "", leaving the empty one for the expression parser to judge.
  if (!Trim(current).empty() || !args->empty()) args->push_back(Trim(current));
  return depth == 0 && quote == 0;
}

bool IsIdentifier(const std::string& id) {
  // LoadType makes names of this form for seq fields without an id, and they go through the same
  // check as written ids. The size test asks for at least one digit after the eight characters of
  // the prefix.
  if (id.rfind("_unnamed", 0) == 0 && id.size() > 8) {
    return std::all_of(id.begin() + 8, id.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  if (id.empty() || !(id[0] >= 'a' && id[0] <= 'z')) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Keys that the loader passes over without an error: documentation, and keys starting with a dash,
// which tools may add for themselves.
bool IsDocKey(const std::string& key) {
  return key == "doc" || key == "doc-ref" || (!key.empty() && key[0] == '-');
}

// Holds the state of one load: the description being filled and the file being read. The methods
// write straight into the model, so after a failure it is half filled and has to be thrown away,
// which Load does by returning nullptr.
class Loader {
 public:
  Loader(DescriptionFiles& files, const std::string& descriptionsFolder, LoadError* error)
      : files_(files), descriptionsFolder_(descriptionsFolder), error_(error) {}

  std::shared_ptr<const Description> Load(std::string_view text, const std::string& path) {
    auto d = std::make_shared<Description>();
    // A plain pointer for the methods below; d keeps the ownership, and the description goes away
    // with it when loading fails.
    description_ = d.get();
    if (!LoadFile(text, path, nullptr)) return nullptr;
    // Has to wait until the files are loaded: the size of a field may depend on a type declared
    // further down or in an import, and results are kept once computed, so a name looked up too
    // early would stay without a size.
    for (auto& f : d->files) ComputeFixedSizes(&f->top);
    return d;
  }

 private:
  // Returns false so that callers can write "return Fail(...)". Without a node the position is
  // 0:0, and a null error_ only drops the message.
  bool Fail(const std::string& file, const yaml::Node* at, const std::string& message) {
    if (error_) {
      error_->file = file;
      error_->line = at ? at->line : 0;
      error_->column = at ? at->column : 0;
      error_->message = message;
    }
    return false;
  }
  // Needs a current file. LoadFile uses the longer form for errors found before it has made the
  // file current.
  bool Fail(const yaml::Node* at, const std::string& message) {
    return Fail(file_->path, at, message);
  }

  static std::string Folder(const std::string& path) {
    // Accepts both separators and drops the last one: "a/b.ksy" gives "a", and a bare file name
    // gives an empty folder, which Join turns back into a bare name.
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
  }
  static std::string Join(const std::string& folder, const std::string& rest) {
    if (folder.empty()) return rest;
    char last = folder.back();
    return (last == '/' || last == '\\') ? folder + rest : folder + "/" + rest;
  }

  bool LoadFile(std::string_view text, const std::string& path, DescFile** out) {
    // A path already in the list is not loaded again, even when that file is still being read.
    // This is what ends an import cycle: if a imports b and b imports a, b receives the pointer to
    // the unfinished a. Paths are compared as text.
    for (auto& f : description_->files) {
      if (f->path == path) {
        if (out) *out = f.get();
        return true;
      }
    }
    if (description_->files.size() >= kMaxImports) {
      return Fail(path, nullptr, "too many imports (more than " + std::to_string(kMaxImports) + ")");
    }
    yaml::Node root;
    yaml::ParseError pe;
    if (!yaml::Parse(text, &root, &pe)) {
      if (error_) *error_ = LoadError{path, pe.line, pe.column, pe.message};
      return false;
    }
    // The file enters the list before its content is read, so that an import leading back to it
    // finds it. The unique_ptr keeps its address steady while nested imports make the vector grow.
    description_->files.push_back(std::make_unique<DescFile>());
    DescFile* file = description_->files.back().get();
    if (out) *out = file;
    file->path = path;
    file->folder = Folder(path);
    // Imports nest, so the importing file has to become current again afterwards; otherwise its
    // later errors would name the imported file and its later imports would start from the wrong
    // folder.
    DescFile* saved = file_;
    file_ = file;
    bool ok = LoadTop(root);
    file_ = saved;
    return ok;
  }

  bool LoadTop(const yaml::Node& root) {
    if (!root.IsMapping()) return Fail(&root, "a description is a mapping with meta and seq");
    const yaml::Node* meta = root.Find("meta");
    if (!meta || !meta->IsMapping()) return Fail(&root, "meta with an id is missing");
    const yaml::Node* id = meta->Find("id");
    if (!id || !id->IsScalar() || id->text.empty()) return Fail(meta, "meta/id is missing");
    file_->id = id->text;
    // One extension or a list of them. They are stored without the dot and in lower case, so
    // ".PNG" becomes "png"; entries that are not scalars are passed over.
    if (const yaml::Node* ext = meta->Find("file-extension")) {
      auto add = [&](const yaml::Node& n) {
        if (!n.IsScalar()) return;
        std::string e = n.text;
        if (!e.empty() && e[0] == '.') e.erase(0, 1);
        for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        file_->extensions.push_back(e);
      };
      if (ext->IsSequence()) {
        for (const auto& n : ext->items) add(n);
      } else {
        add(*ext);
      }
    }
    // Imports keep the order of the list, and ResolveType searches them in that order, so with two
    // imports of the same id the earlier one is found.
    if (const yaml::Node* imports = meta->Find("imports")) {
      if (!imports->IsSequence()) return Fail(imports, "meta/imports is a list of names");
      for (const auto& imp : imports->items) {
        if (!imp.IsScalar()) return Fail(&imp, "an import is a name");
        DescFile* imported = nullptr;
        if (!Import(imp, &imported)) return false;
        file_->imports.push_back(imported);
      }
    }
    // The file itself is a type named by its id. Full names of nested types and enums are built
    // from this one, so it must be set before LoadType runs.
    file_->top.name = file_->id;
    file_->top.fullName = file_->id;
    file_->top.file = file_;
    return LoadType(root, &file_->top, true);
  }

  // A name with a leading slash starts at the descriptions folder, or at a searched-for folder
  // when none is set; other names start at the folder of the importing file. The extension is
  // added here in either case.
  bool Import(const yaml::Node& imp, DescFile** out) {
    std::string name = imp.text;
    std::string path;
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
      std::string rest = name.substr(1) + ".ksy";
      if (!descriptionsFolder_.empty()) {
        path = Join(descriptionsFolder_, rest);
      } else {
        // The nearest folder above the description that holds the import.
        std::string folder = file_->folder;
        // Climbs one folder per round. From "a/b", the import "/x" tries "a/b/x.ksy", "a/x.ksy"
        // and then "x.ksy"; the next step up no longer changes the folder and ends the loop. The
        // guard bounds the climb at 64 folders.
        for (int guard = 0; guard < 64; ++guard) {
          std::string candidate = Join(folder, rest);
          if (files_.Exists(candidate)) {
            path = candidate;
            break;
          }
          std::string up = Folder(folder);
          if (up == folder || folder.empty()) break;
          folder = up;
        }
        if (path.empty()) {
          return Fail(&imp, "import " + name + ": not found in any folder above " +
                                (file_->folder.empty() ? std::string(".") : file_->folder) +
                                " (set the descriptions folder)");
        }
      }
    } else {
      path = Join(file_->folder, name + ".ksy");
    }
    std::string text, reason;
    if (!files_.Read(path, &text, &reason)) {
      return Fail(&imp, "import " + name + ": cannot read " + path + ": " + reason);
    }
    // On an import cycle *out may point to a file whose types are not filled in yet. That does no
    // harm while loading, because type names are resolved after the files are read.
    return LoadFile(text, path, out);
  }

  bool ParseExpr(const yaml::Node& n, ExprPtr* out) {
    // Only scalars and null can hold an expression. Null is handed on as empty text, which leaves
    // the verdict on it to ParseExpression.
    if (n.IsMapping() || n.IsSequence()) return Fail(&n, "an expression is expected here");
    std::string text = n.kind == yaml::Node::Kind::kNull ? std::string() : n.text;
    if (n.quoted && n.IsScalar()) {
      // A quoted scalar that is not an expression literal: keep it as written.
    }
    std::string err;
    if (!ParseExpression(text, out, &err)) return Fail(&n, "expression '" + text + "': " + err);
    return true;
  }

  bool ParseInt(const yaml::Node& n, int64_t* out, const char* what) {
    // what names the key in the message. The number may be anything ParseInteger takes, so
    // "terminator: 0x0a" is 10; range checks are left to the caller.
    if (!n.IsScalar() || !ParseInteger(n.text, out)) {
      return Fail(&n, std::string(what) + " must be an integer");
    }
    return true;
  }

  bool ParseBool(const yaml::Node& n, bool* out, const char* what) {
    // Just these two spellings pass; other YAML forms such as "yes" or "True" are reported as
    // mistakes.
    if (n.IsScalar() && n.text == "true") *out = true;
    else if (n.IsScalar() && n.text == "false") *out = false;
    else return Fail(&n, std::string(what) + " must be true or false");
    return true;
  }

  // Sets endian to 1 for le, 2 for be, or 3 when an expression picks the order at read time, with
  // the cases kept beside it.
  bool ParseEndian(const yaml::Node& n, TypeSpec* t) {
    if (n.IsScalar()) {
      if (n.text == "le") t->endian = 1;
      else if (n.text == "be") t->endian = 2;
      else return Fail(&n, "endian must be le or be");
      return true;
    }
    if (!n.IsMapping()) return Fail(&n, "endian must be le, be or switch-on with cases");
    const yaml::Node* on = n.Find("switch-on");
    const yaml::Node* cases = n.Find("cases");
    if (!on || !cases || !cases->IsMapping()) return Fail(&n, "endian switch-on needs cases");
    t->endian = 3;
    if (!ParseExpr(*on, &t->endianSwitch)) return false;
    for (const auto& [key, value] : cases->entries) {
      ExprPtr k;
      std::string err;
      // The mapping key is plain text without a position of its own, so an error in it is reported
      // at the value next to it.
      if (!ParseExpression(key, &k, &err)) return Fail(&value, "case '" + key + "': " + err);
      int e = 0;
      if (value.IsScalar() && value.text == "le") e = 1;
      else if (value.IsScalar() && value.text == "be") e = 2;
      else return Fail(&value, "an endian case must be le or be");
      t->endianCases.emplace_back(k, e);
    }
    return true;
  }

  bool ParseTypeRef(const yaml::Node& n, TypeRef* out) {
    if (!n.IsScalar()) return Fail(&n, "a type name is expected");
    std::string name;
    std::vector<std::string> args;
    bool hasArgs = false;
    // The name and the arguments are taken apart before the kind is decided, so out->text holds
    // the name alone.
    if (!SplitCall(n.text, &name, &args, &hasArgs)) {
      return Fail(&n, "type '" + n.text + "': unbalanced parentheses");
    }
    out->text = name;
    // Records a number type together with its name under either byte order. "u4" gets "u4le" and
    // "u4be", "u4be" gets "u4be" for both, and a one-byte type keeps its plain name, having no
    // byte order.
    auto builtin = [&](TypeRef::Kind kind, int width, int endian) {
      out->kind = kind;
      out->width = width;
      out->endian = endian;
      std::string base = name.substr(0, name.size() - (endian ? 2 : 0));
      out->textLe = width == 1 ? base : base + "le";
      out->textBe = width == 1 ? base : base + "be";
      if (endian || width == 1) out->textLe = out->textBe = name;
    };
    std::string core = name;
    int endian = 0;
    // The suffix is split off only to test for a number type. A user type such as "table" leaves
    // core as "tab", matches nothing below, and goes on under its whole name.
    if (core.size() > 2 && (core.ends_with("le") || core.ends_with("be"))) {
      endian = core.ends_with("le") ? 1 : 2;
      core.resize(core.size() - 2);
    }
    if (core.size() == 2 && (core[0] == 'u' || core[0] == 's') && core[1] >= '1' && core[1] <= '8') {
      int w = core[1] - '0';
      // Widths such as 3 are no built-in integers, so "u3" falls through and is taken as the name
      // of a user type.
      if (w == 1 || w == 2 || w == 4 || w == 8) {
        builtin(core[0] == 'u' ? TypeRef::Kind::kUnsigned : TypeRef::Kind::kSigned, w, endian);
        return !hasArgs || Fail(&n, "a built-in type takes no arguments");
      }
    }
    if (core == "f4" || core == "f8") {
      builtin(TypeRef::Kind::kFloat, core[1] - '0', endian);
      return !hasArgs || Fail(&n, "a built-in type takes no arguments");
    }
    if (name.size() >= 2 && name[0] == 'b' &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      int bits = std::atoi(name.c_str() + 1);
      // At most two digits are accepted, which also catches long digit strings that atoi could not
      // represent. A "b" followed by anything but digits never comes here and is a user type.
      if (name.size() > 3 || bits < 1 || bits > 64) return Fail(&n, "bit fields are b1 to b64");
      out->kind = TypeRef::Kind::kBits;
      out->width = bits;
      out->textLe = out->textBe = name;
      return true;
    }
    if (name == "str" || name == "strz") {
      out->kind = name == "str" ? TypeRef::Kind::kStr : TypeRef::Kind::kStrz;
      out->textLe = out->textBe = name;
      return true;
    }
    if (name == "bytes") {
      out->kind = TypeRef::Kind::kBytes;
      out->textLe = out->textBe = name;
      return true;
    }
    // What is left is the name of a user type. It is not looked up here, since the type may be
    // declared later in this file; ResolveType finds it from the type that holds the field.
    out->kind = TypeRef::Kind::kUser;
    out->userPath = SplitPath(name);
    out->textLe = out->textBe = name;
    for (const auto& a : args) {
      ExprPtr e;
      std::string err;
      if (!ParseExpression(a, &e, &err)) return Fail(&n, "argument '" + a + "': " + err);
      out->args.push_back(e);
    }
    return true;
  }

  bool ParseContents(const yaml::Node& n, std::string* out) {
    // Within a list, an unquoted integer is one byte and other scalars add their text: [0x4B,
    // "12"] gives the three bytes K, 1 and 2. Quoting is what keeps "12" from becoming the single
    // byte 12.
    auto one = [&](const yaml::Node& item) {
      int64_t v;
      if (item.IsScalar() && !item.quoted && ParseInteger(item.text, &v)) {
        if (v < 0 || v > 255) return Fail(&item, "a contents byte is 0 to 255");
        *out += static_cast<char>(v);
        return true;
      }
      if (item.IsScalar()) {
        *out += item.text;
        return true;
      }
      return Fail(&item, "contents are bytes and strings");
    };
    if (n.IsSequence()) {
      for (const auto& item : n.items) {
        if (!one(item)) return false;
      }
      return true;
    }
    // Outside a list a scalar is text even when it looks like a number, so "contents: 65" gives
    // the two characters 6 and 5.
    if (n.IsScalar()) {
      *out += n.text;
      return true;
    }
    return Fail(&n, "contents are bytes and strings");
  }

  bool ParseValid(const yaml::Node& n, Valid* v) {
    // A plain value is the short form of eq.
    if (!n.IsMapping()) return ParseExpr(n, &v->eq);
    for (const auto& [key, value] : n.entries) {
      if (key == "eq") {
        if (!ParseExpr(value, &v->eq)) return false;
      } else if (key == "min") {
        if (!ParseExpr(value, &v->min)) return false;
      } else if (key == "max") {
        if (!ParseExpr(value, &v->max)) return false;
      } else if (key == "expr") {
        if (!ParseExpr(value, &v->expr)) return false;
      } else if (key == "any-of") {
        if (!value.IsSequence()) return Fail(&value, "any-of is a list");
        for (const auto& item : value.items) {
          ExprPtr e;
          if (!ParseExpr(item, &e)) return false;
          v->anyOf.push_back(e);
        }
      } else if (!IsDocKey(key) && key != "in-enum") {
        return Fail(&value, "unknown key '" + key + "' in valid");
      }
    }
    return true;
  }

  // Takes a name with an optional argument, such as "xor(key)". A name that is not one of the four
  // built-in ones is accepted here, so a description using it still loads.
  bool ParseProcess(const yaml::Node& n, Attr* a) {
    if (!n.IsScalar()) return Fail(&n, "process is a name with arguments");
    std::string name;
    std::vector<std::string> args;
    bool hasArgs = false;
    if (!SplitCall(n.text, &name, &args, &hasArgs)) return Fail(&n, "process: unbalanced parentheses");
    if (name == "xor") a->process = Attr::Process::kXor;
    else if (name == "rol") a->process = Attr::Process::kRol;
    else if (name == "ror") a->process = Attr::Process::kRor;
    else if (name == "zlib") a->process = Attr::Process::kZlib;
    else {
      // A custom process (code the description's users supply): the field says so when read.
      a->process = Attr::Process::kCustom;
      a->processName = name;
      return true;
    }
    bool needsArg = a->process != Attr::Process::kZlib;
    // For xor, rol and ror exactly one argument passes this test, so args[0] exists below.
    if (needsArg != (args.size() == 1)) {
      return Fail(&n, needsArg ? "process " + name + " takes one argument"
                               : "process zlib takes no argument");
    }
    if (needsArg) {
      std::string err;
      if (!ParseExpression(args[0], &a->processArg, &err)) {
        return Fail(&n, "process argument '" + args[0] + "': " + err);
      }
    }
    return true;
  }

  bool ParseAttr(const std::string& id, const yaml::Node& n, bool isInstance, Attr* a) {
    if (!n.IsMapping()) return Fail(&n, "a field is a mapping");
    // For a seq field this is the generated name, which an id key may replace; for an instance it
    // is the key in the mapping and stays.
    a->id = id;
    a->line = n.line;
    a->column = n.column;
    a->isInstance = isInstance;
    bool hasType = false;
    const yaml::Node* typeNode = nullptr;
    // Keys may come in any order, so this loop checks each value by itself, and rules that involve
    // two keys wait until after it.
    for (const auto& [key, value] : n.entries) {
      if (key == "id") {
        if (isInstance) return Fail(&value, "an instance takes its id from its key");
        if (!value.IsScalar()) return Fail(&value, "id is a name");
        a->id = value.text;
      } else if (key == "type") {
        hasType = true;
        typeNode = &value;
        if (value.IsMapping()) {
          const yaml::Node* on = value.Find("switch-on");
          const yaml::Node* cases = value.Find("cases");
          if (!on) return Fail(&value, "a type mapping needs switch-on");
          // With a switch, a->type keeps its default and the candidates are in cases, in the order
          // written. The checks after the loop look at hasSwitch so that they do not judge the
          // unused type.
          a->hasSwitch = true;
          if (!ParseExpr(*on, &a->switchOn)) return false;
          if (cases) {
            if (!cases->IsMapping()) return Fail(cases, "cases is a mapping");
            for (const auto& [ck, cv] : cases->entries) {
              ExprPtr k;
              std::string err;
              if (!ParseExpression(ck, &k, &err)) return Fail(&cv, "case '" + ck + "': " + err);
              TypeRef t;
              if (!ParseTypeRef(cv, &t)) return false;
              a->cases.emplace_back(k, std::move(t));
            }
          }
        } else if (!ParseTypeRef(value, &a->type)) {
          return false;
        }
      } else if (key == "size") {
        if (!ParseExpr(value, &a->size)) return false;
      } else if (key == "size-eos") {
        if (!ParseBool(value, &a->sizeEos, "size-eos")) return false;
      } else if (key == "terminator") {
        int64_t v;
        if (!ParseInt(value, &v, "terminator")) return false;
        // The range check comes before the cast to int, which could turn a large number into a
        // valid-looking byte. A negative terminator means that there is none, so it must not come
        // from the description.
        if (v < 0 || v > 255) return Fail(&value, "terminator is a byte, 0 to 255");
        a->terminator = static_cast<int>(v);
      } else if (key == "include") {
        if (!ParseBool(value, &a->include, "include")) return false;
      } else if (key == "consume") {
        if (!ParseBool(value, &a->consume, "consume")) return false;
      } else if (key == "eos-error") {
        if (!ParseBool(value, &a->eosError, "eos-error")) return false;
      } else if (key == "pad-right") {
        int64_t v;
        if (!ParseInt(value, &v, "pad-right")) return false;
        if (v < 0 || v > 255) return Fail(&value, "pad-right is a byte, 0 to 255");
        a->padRight = static_cast<int>(v);
      } else if (key == "contents") {
        a->hasContents = true;
        if (!ParseContents(value, &a->contents)) return false;
      } else if (key == "encoding") {
        if (!value.IsScalar()) return Fail(&value, "encoding is a name");
        a->encoding = value.text;
      } else if (key == "repeat") {
        // The expression that goes with expr or until is a key of its own and may come later;
        // whether it is there is checked after the loop.
        if (value.IsScalar() && value.text == "expr") a->repeat = Attr::Repeat::kExpr;
        else if (value.IsScalar() && value.text == "eos") a->repeat = Attr::Repeat::kEos;
        else if (value.IsScalar() && value.text == "until") a->repeat = Attr::Repeat::kUntil;
        else return Fail(&value, "repeat is expr, eos or until");
      } else if (key == "repeat-expr") {
        if (!ParseExpr(value, &a->repeatExpr)) return false;
      } else if (key == "repeat-until") {
        if (!ParseExpr(value, &a->repeatUntil)) return false;
      } else if (key == "if") {
        if (!ParseExpr(value, &a->ifExpr)) return false;
      } else if (key == "enum") {
        if (!value.IsScalar()) return Fail(&value, "enum is a name");
        a->enumPath = SplitPath(value.text);
      } else if (key == "process") {
        if (!ParseProcess(value, a)) return false;
      } else if (key == "valid") {
        if (!ParseValid(value, &a->valid)) return false;
      } else if (isInstance && key == "pos") {
        // pos, io and value are tied to isInstance, so in a seq field they end up as unknown keys.
        if (!ParseExpr(value, &a->pos)) return false;
      } else if (isInstance && key == "io") {
        if (!ParseExpr(value, &a->io)) return false;
      } else if (isInstance && key == "value") {
        if (!ParseExpr(value, &a->value)) return false;
      } else if (!IsDocKey(key)) {
        return Fail(&value, "unknown key '" + key + "' in " + (isInstance ? "instance " : "field ") +
                                (a->id.empty() ? id : a->id));
      }
    }
    // Checked here and not in the loop, because the id key may be the last one. A field that gave
    // no id passes with its generated name.
    if (!IsIdentifier(a->id)) {
      return Fail(&n, "'" + a->id + "' is not a valid id (lower case letters, digits and _)");
    }
    // Without a type the field is raw bytes. This has to come before the size check below, which
    // then catches a field that has neither a type nor an end.
    if (!hasType) {
      a->type.kind = TypeRef::Kind::kBytes;
      a->type.text = a->type.textLe = a->type.textBe = "bytes";
    }
    if (a->repeat == Attr::Repeat::kExpr && !a->repeatExpr) return Fail(&n, "repeat: expr needs repeat-expr");
    if (a->repeat == Attr::Repeat::kUntil && !a->repeatUntil) return Fail(&n, "repeat: until needs repeat-until");
    // A strz ends at a zero byte unless the description names another terminator.
    if (a->type.kind == TypeRef::Kind::kStrz && a->terminator < 0) a->terminator = 0;
    if (a->hasContents && !hasType) a->type.text = a->type.textLe = a->type.textBe = "bytes";
    bool sized = a->size || a->sizeEos || a->terminator >= 0 || a->hasContents;
    // Bytes and str have no length of their own, so something must say where they end. Computed
    // values read nothing, and a switch gets its type later, so both are let through. The error
    // points at the type when one was written, else at the field.
    if (!a->value && !a->hasSwitch && !sized &&
        (a->type.kind == TypeRef::Kind::kBytes || a->type.kind == TypeRef::Kind::kStr)) {
      return Fail(typeNode ? typeNode : &n,
                  "field " + a->id + " needs size, size-eos or terminator");
    }
    return true;
  }

  bool LoadEnums(const yaml::Node& n, TypeSpec* t) {
    if (!n.IsMapping()) return Fail(&n, "enums is a mapping of names");
    for (const auto& [name, values] : n.entries) {
      auto e = std::make_unique<EnumSpec>();
      e->fullName = t->fullName + "::" + name;
      if (!values.IsMapping()) return Fail(&values, "enum " + name + " maps numbers to names");
      for (const auto& [key, label] : values.entries) {
        int64_t v;
        // Keys are numbers in any form ParseInteger takes, so 0x10 and 16 are the same value; true
        // and false stand for 1 and 0.
        if (!ParseInteger(key, &v)) {
          if (key == "true") v = 1;
          else if (key == "false") v = 0;
          else return Fail(&label, "enum " + name + ": '" + key + "' is not an integer");
        }
        std::string id;
        if (label.IsScalar()) {
          // A label is either the name itself or a mapping whose id is the name; other keys of
          // that mapping are not read.
          id = label.text;
        } else if (label.IsMapping() && label.Find("id") && label.Find("id")->IsScalar()) {
          id = label.Find("id")->text;
        } else {
          return Fail(&label, "enum " + name + ": a value has a name or an id");
        }
        // Kept in both directions. If two keys give the same number, as 1 and 0x1 do, the later
        // label is the one found by number, while both names still lead to it.
        e->labels[v] = id;
        e->values[id] = v;
      }
      t->enums[name] = std::move(e);
    }
    return true;
  }

  // Fills t from its mapping and calls itself for nested types. The top flag allows imports in
  // meta, which LoadTop has already followed by then; a nested type with imports is refused.
  bool LoadType(const yaml::Node& n, TypeSpec* t, bool top) {
    if (!n.IsMapping()) return Fail(&n, "type " + t->name + " is a mapping");
    for (const auto& [key, value] : n.entries) {
      if (key == "meta") {
        if (!value.IsMapping()) return Fail(&value, "meta is a mapping");
        for (const auto& [mk, mv] : value.entries) {
          if (mk == "endian") {
            if (!ParseEndian(mv, t)) return false;
          } else if (mk == "bit-endian") {
            if (mv.IsScalar() && mv.text == "le") t->bitEndian = 1;
            else if (mv.IsScalar() && mv.text == "be") t->bitEndian = 2;
            else return Fail(&mv, "bit-endian must be le or be");
          } else if (mk == "encoding") {
            if (!mv.IsScalar()) return Fail(&mv, "encoding is a name");
            t->encoding = mv.text;
          } else if (!top && mk == "imports") {
            return Fail(&mv, "imports belong to the top meta");
          }
        }
      } else if (key == "seq") {
        if (!value.IsSequence()) return Fail(&value, "seq is a list of fields");
        for (const auto& item : value.items) {
          // The field is added first and filled in place. The generated name carries its position
          // in seq, not a count of unnamed fields: a third field without an id is _unnamed2 even
          // if the two before it have ids.
          t->seq.emplace_back();
          // A seq field without an id gets the name the language gives it.
          std::string unnamed = "_unnamed" + std::to_string(t->seq.size() - 1);
          if (!ParseAttr(unnamed, item, false, &t->seq.back())) return false;
        }
      } else if (key == "instances") {
        if (!value.IsMapping()) return Fail(&value, "instances is a mapping");
        for (const auto& [id, item] : value.entries) {
          t->instances.emplace_back();
          if (!ParseAttr(id, item, true, &t->instances.back())) return false;
        }
      } else if (key == "types") {
        if (!value.IsMapping()) return Fail(&value, "types is a mapping");
        for (const auto& [name, item] : value.entries) {
          auto sub = std::make_unique<TypeSpec>();
          sub->name = name;
          // Set before the recursion, because the full names of types and enums further in are
          // built from it.
          sub->fullName = t->fullName + "::" + name;
          // A plain pointer upwards, which ResolveType follows when it searches outwards. It stays
          // good because the outer type does not move while its nested types are read.
          sub->parent = t;
          sub->file = file_;
          if (!LoadType(item, sub.get(), false)) return false;
          t->types[name] = std::move(sub);
        }
      } else if (key == "enums") {
        if (!LoadEnums(value, t)) return false;
      } else if (key == "params") {
        if (!value.IsSequence()) return Fail(&value, "params is a list");
        for (const auto& item : value.items) {
          const yaml::Node* id = item.Find("id");
          if (!id || !id->IsScalar()) return Fail(&item, "a parameter needs an id");
          Param p;
          p.id = id->text;
          if (const yaml::Node* type = item.Find("type")) {
            // A parameter without a type keeps the default of TypeRef.
            if (!ParseTypeRef(*type, &p.type)) return false;
          }
          if (const yaml::Node* e = item.Find("enum")) {
            if (e->IsScalar()) p.enumPath = SplitPath(e->text);
          }
          t->params.push_back(std::move(p));
        }
      } else if (!IsDocKey(key) && key != "to-string") {
        return Fail(&value, "unknown key '" + key + "' in type " + t->name);
      }
    }
    // Fields, instances and parameters share one namespace.
    std::set<std::string> ids;
    for (const Param& p : t->params) ids.insert(p.id);
    // Done after the loop, since seq, instances and params may come in any order. Parameters went
    // in first, so a field with the name of a parameter is the one reported, at its own position.
    for (const auto* list : {&t->seq, &t->instances}) {
      for (const Attr& a : *list) {
        if (!ids.insert(a.id).second) {
          if (error_) *error_ = LoadError{file_->path, a.line, a.column, "the id " + a.id + " is used twice in type " + t->name};
          return false;
        }
      }
    }
    return true;
  }

  // A constant expression's integer value, or false.
  static bool ConstantInt(const ExprPtr& e, int64_t* out);

  int64_t FixedAttrSize(TypeSpec* owner, Attr& a);
  // A seq field that is one integer or float read as it stands.
  static bool PlainNumber(const Attr& a) {
    // Tells whether nothing but the number's width and byte order matters in reading one element.
    // Conditions and repetition are not looked at: a repeated u4 counts as plain too.
    const TypeRef::Kind k = a.type.kind;
    return (k == TypeRef::Kind::kUnsigned || k == TypeRef::Kind::kSigned || k == TypeRef::Kind::kFloat) &&
           !a.hasSwitch && !a.size && !a.sizeEos && a.terminator < 0 && !a.hasContents && a.padRight < 0 &&
           a.enumPath.empty() && a.process == Attr::Process::kNone && !a.valid.any();
  }
  int64_t FixedTypeSize(TypeSpec* t);
  // Visits the type and then its nested types, so types that no field uses get their size too.
  void ComputeFixedSizes(TypeSpec* t) {
    FixedTypeSize(t);
    for (auto& a : t->seq) {
      // The size of one element, whatever the repeat says: three u4 in a row give 4 here, while
      // FixedTypeSize counts 12 for them.
      a.fixedElementSize = FixedAttrSize(t, a);
      a.plainNumber = PlainNumber(a);
    }
    // Instances are not laid out one after another like seq fields, so FixedAttrSize answers -1
    // for them.
    for (auto& a : t->instances) a.fixedElementSize = FixedAttrSize(t, a);
    for (auto& [name, sub] : t->types) ComputeFixedSizes(sub.get());
  }

  // Held by reference: the object has to outlive the Loader.
  DescriptionFiles& files_;
  std::string descriptionsFolder_;
  LoadError* error_;
  // Owned by the shared_ptr in Load.
  Description* description_ = nullptr;
  // The file being read; null until the main file has been parsed, and put back to the importing
  // file after each import.
  DescFile* file_ = nullptr;
};

// A scope in which each lookup fails. Evaluating under it tells constants from the rest: "4 * 2"
// gives 8, while "len * 2" fails at len.
class NoNames : public Scope {
 public:
  bool Lookup(std::string_view, Value*, std::string* e) override { return Nope(e); }
  bool Member(const Value&, std::string_view, Value*, std::string* e) override { return Nope(e); }
  bool ArrayLength(const Value&, int64_t*, std::string* e) override { return Nope(e); }
  bool ArrayElement(const Value&, int64_t, Value*, std::string* e) override { return Nope(e); }
  bool EnumLabel(const std::vector<std::string>&, std::string_view, Value*, std::string* e) override {
    return Nope(e);
  }
  bool SizeOfType(const std::vector<std::string>&, int64_t*, std::string* e) override { return Nope(e); }
  bool Cast(const Value&, const std::vector<std::string>&, Value*, std::string* e) override {
    return Nope(e);
  }

 private:
  // Shared by the overrides above. It writes the message without a test, so e must not be null.
  static bool Nope(std::string* e) {
    *e = "not a constant";
    return false;
  }
};

bool Loader::ConstantInt(const ExprPtr& e, int64_t* out) {
  // A missing expression, one that needs a name, and one whose value is not an integer all give
  // false. The error text is dropped, because not being constant is an ordinary answer here and no
  // mistake in the description.
  if (!e) return false;
  NoNames scope;
  Value v;
  std::string err;
  if (!Evaluate(*e, scope, &v, &err) || v.kind != Value::Kind::kInt) return false;
  *out = v.i;
  return true;
}

}  // namespace

// Finds a user type by its path as written, from `from` outwards, then among the imported
// descriptions by their ids.
const TypeSpec* ResolveType(const TypeSpec* from, const std::vector<std::string>& path) {
  // An empty path names nothing. With any other path, from must not be null, since the import
  // search starts from its outermost type.
  if (path.empty()) return nullptr;
  // Follows the rest of the path strictly inwards. It starts at 1 because the caller has already
  // matched path[0].
  auto descend = [&](const TypeSpec* t) -> const TypeSpec* {
    for (size_t i = 1; t && i < path.size(); ++i) {
      auto it = t->types.find(path[i]);
      t = it == t->types.end() ? nullptr : it->second.get();
    }
    return t;
  };
  // The innermost match of the first name wins and settles the search: if the rest of the path is
  // missing in it, the result is nullptr and outer types are not tried.
  for (const TypeSpec* t = from; t; t = t->parent) {
    auto it = t->types.find(path[0]);
    if (it != t->types.end()) return descend(it->second.get());
    // The outermost type also answers to its own name, so a description may write its id in front
    // of its own types.
    if (!t->parent && t->name == path[0]) return descend(t);
  }
  // Imports, breadth first through the files reachable from the type's own file.
  const TypeSpec* top = from;
  while (top->parent) top = top->parent;
  std::vector<const DescFile*> queue{top->file};
  // Imports may form a cycle; a file seen once is not queued again, so the walk ends.
  std::set<const DescFile*> seen{top->file};
  // Goes by index because push_back in the body may move the vector's storage, which would break
  // an iterator.
  for (size_t q = 0; q < queue.size() && queue[q]; ++q) {
    for (const DescFile* imp : queue[q]->imports) {
      if (!imp || !seen.insert(imp).second) continue;
      // An import is matched by its id alone, so its nested types need the id in front, as in
      // "other::header". Going breadth first, a direct import is preferred to one that is further
      // away.
      if (imp->id == path[0]) return descend(&imp->top);
      queue.push_back(imp);
    }
  }
  return nullptr;
}

const EnumSpec* ResolveEnum(const TypeSpec* from, const std::vector<std::string>& path) {
  if (path.empty()) return nullptr;
  // A single name is searched in the enclosing types outwards, but not in the imports; an imported
  // enum needs a path.
  if (path.size() == 1) {
    for (const TypeSpec* t = from; t; t = t->parent) {
      auto it = t->enums.find(path[0]);
      if (it != t->enums.end()) return it->second.get();
    }
    return nullptr;
  }
  // In a longer path the last part is the enum and the rest is a type: "a::b::color" is the enum
  // color of type a::b. It must be in that very type, with no search outwards from there.
  std::vector<std::string> typePath(path.begin(), path.end() - 1);
  const TypeSpec* t = ResolveType(from, typePath);
  if (!t) return nullptr;
  auto it = t->enums.find(path.back());
  return it == t->enums.end() ? nullptr : it->second.get();
}

namespace {

// Gives the bytes that one element takes, or -1 when they depend on the data. The order of the
// tests is the order of precedence.
int64_t Loader::FixedAttrSize(TypeSpec* owner, Attr& a) {
  if (a.isInstance) return -1;
  int64_t n;
  // An explicit size outranks the type, so a user type with "size: 16" takes 16 bytes whatever its
  // own fields add up to. A negative or non-constant size gives -1.
  if (a.size) return ConstantInt(a.size, &n) && n >= 0 ? n : -1;
  // Comes before the switch on kind, where a field with contents but no type would count as bytes
  // without a size.
  if (a.hasContents) return static_cast<int64_t>(a.contents.size());
  if (a.hasSwitch || a.sizeEos || a.terminator >= 0 || a.process != Attr::Process::kNone) return -1;
  switch (a.type.kind) {
    case TypeRef::Kind::kUnsigned:
    case TypeRef::Kind::kSigned:
    case TypeRef::Kind::kFloat:
      return a.type.width;
    case TypeRef::Kind::kUser: {
      const TypeSpec* t = ResolveType(owner, a.type.userPath);
      // ResolveType gives a const pointer, but FixedTypeSize stores its result in the type. The
      // types belong to the description that Load is still building and are not const themselves.
      return t ? FixedTypeSize(const_cast<TypeSpec*>(t)) : -1;
    }
    default:
      return -1;
  }
}

int64_t Loader::FixedTypeSize(TypeSpec* t) {
  // fixedSize doubles as the state of the computation: -1 or more is a finished answer, -3 means
  // in progress, and another lower value means not yet computed.
  if (t->fixedSize >= -1) return t->fixedSize;
  if (t->fixedSize == -3) return -1;  // recursive: not fixed
  // Set before the fields are visited, so that a type reached again through its own fields gets -1
  // at the test above instead of recursing without end.
  t->fixedSize = -3;
  int64_t total = 0;
  for (auto& a : t->seq) {
    // One field of varying length makes the whole type unfixed: a condition, an open-ended repeat,
    // or bit fields, which do not fill whole bytes by themselves.
    if (a.ifExpr || a.type.kind == TypeRef::Kind::kBits || a.repeat == Attr::Repeat::kEos ||
        a.repeat == Attr::Repeat::kUntil) {
      total = -1;
      break;
    }
    int64_t one = FixedAttrSize(t, a);
    int64_t count = 1;
    // A repeat count has to be constant too. Otherwise count keeps its 1, and one = -1 makes the
    // next test give up.
    if (a.repeat == Attr::Repeat::kExpr && !ConstantInt(a.repeatExpr, &count)) one = -1;
    // The division checks for overflow without multiplying, and one > 0 keeps it from dividing by
    // zero. With the product and the total each at most INT64_MAX / 4, the sum below cannot
    // overflow.
    if (one < 0 || count < 0 || (one > 0 && count > (INT64_MAX / 4) / one)) {
      total = -1;
      break;
    }
    // A u2 followed by three u4 adds 2 and then 12, which makes 14.
    total += one * count;
    if (total > (INT64_MAX / 4)) {
      total = -1;
      break;
    }
  }
  // The breaks lead here as well, so the in-progress mark is replaced on each way out of the loop.
  // A type without seq fields has size 0.
  t->fixedSize = total;
  return total;
}

}  // namespace

// For text that is already in memory. The path is not read; it names the main file in errors,
// gives the folder its imports start from, and lets an import leading back to it be recognised.
// error may be null and is written only on failure.
std::shared_ptr<const Description> ParseDescription(std::string_view text, const std::string& path,
                                                    DescriptionFiles& files,
                                                    const std::string& descriptionsFolder,
                                                    LoadError* error) {
  Loader loader(files, descriptionsFolder, error);
  return loader.Load(text, path);
}

std::shared_ptr<const Description> LoadDescription(const std::string& path, DescriptionFiles& files,
                                                   const std::string& descriptionsFolder,
                                                   LoadError* error) {
  std::string text, reason;
  if (!files.Read(path, &text, &reason)) {
    // Reported at 0:0, since there is no text to point into.
    if (error) *error = LoadError{path, 0, 0, "cannot read the description: " + reason};
    return nullptr;
  }
  return ParseDescription(text, path, files, descriptionsFolder, error);
}

// This and the next answer for the main description; what its imports declare is not mixed in.
std::string DescriptionId(const Description& d) { return d.main()->id; }
std::vector<std::string> DescriptionExtensions(const Description& d) { return d.main()->extensions; }

}  // namespace orvel::ksy
