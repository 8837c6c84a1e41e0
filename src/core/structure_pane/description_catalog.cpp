#include "core/structure_pane/description_catalog.h"

#include <algorithm>

#include "core/structure/yaml.h"

namespace orvel::ksy {

namespace {

std::string Lower(std::string_view t) {
  std::string out(t);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string CleanExtension(std::string_view e) {
  while (!e.empty() && e.front() == '.') e.remove_prefix(1);
  return Lower(e);
}

}  // namespace

std::vector<std::string> FileExtensionsOf(std::string_view ksyText) {
  yaml::Node root;
  yaml::ParseError error;
  std::vector<std::string> out;
  if (!yaml::Parse(ksyText, &root, &error)) return out;
  const yaml::Node* meta = root.Find("meta");
  const yaml::Node* ext = meta ? meta->Find("file-extension") : nullptr;
  if (!ext) return out;
  if (ext->IsScalar()) out.push_back(CleanExtension(ext->text));
  for (const yaml::Node& item : ext->items)
    if (item.IsScalar()) out.push_back(CleanExtension(item.text));
  out.erase(std::remove(out.begin(), out.end(), std::string()), out.end());
  return out;
}

std::string ExtensionOf(std::string_view fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  return dot == std::string_view::npos || dot == 0 ? "" : Lower(base.substr(dot + 1));
}

void AddRecentDescription(std::vector<std::string>& list, const std::string& path) {
  const std::string key = Lower(path);
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const std::string& p) { return Lower(p) == key; }),
             list.end());
  list.insert(list.begin(), path);
  if (list.size() > kRecentDescriptions) list.resize(kRecentDescriptions);
}

std::string JoinRecentDescriptions(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& p : list) {
    if (p.empty() || p.find('|') != std::string::npos) continue;
    if (!out.empty()) out += '|';
    out += p;
  }
  return out;
}

std::vector<std::string> SplitRecentDescriptions(std::string_view stored) {
  std::vector<std::string> out;
  while (!stored.empty()) {
    const size_t bar = stored.find('|');
    const std::string_view p = stored.substr(0, bar);
    if (!p.empty() && out.size() < kRecentDescriptions) out.emplace_back(p);
    if (bar == std::string_view::npos) break;
    stored.remove_prefix(bar + 1);
  }
  return out;
}

}  // namespace orvel::ksy
