// The recent-files list, kept apart from the menu and the settings file that show and store it.
#include "core/shell/recent_files.h"

#include <algorithm>

namespace orvel {

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when entry begins with prefix, ignoring the case of ASCII letters (the list box's
// prefix search, which the list has always used).
bool BeginsWithNoCase(const std::string& entry, const std::string& prefix) {
  if (entry.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), entry.begin(),
                    [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

}  // namespace

void RecentFiles::Load(std::vector<std::string> entries) {
  entries_ = std::move(entries);
  if (entries_.empty()) entries_.emplace_back(kRecentPlaceholder);
}

bool RecentFiles::HasPlaceholder() const {
  return !entries_.empty() && entries_[0] == kRecentPlaceholder;
}

bool RecentFiles::IsPlaceholderOnly() const { return entries_.size() == 1 && HasPlaceholder(); }

void RecentFiles::Add(const std::string& path) {
  if (HasPlaceholder()) entries_.erase(entries_.begin());
  // Only the first match goes, and it may be a longer path that merely begins with this one.
  const auto match = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const std::string& e) { return BeginsWithNoCase(e, path); });
  if (match != entries_.end()) entries_.erase(match);
  entries_.insert(entries_.begin(), path);
  if (entries_.size() > kRecentMax) entries_.resize(kRecentMax);
}

std::string RecentFiles::MenuText(size_t i, size_t maxLength) const {
  if (i >= entries_.size()) return {};
  const std::string& entry = entries_[i];
  std::string text;
  if (i == 0 && HasPlaceholder()) {
    text = entry;
  } else if (i == 0) {
    // The newest entry shows by its file part alone.
    const size_t slash = entry.rfind('\\');
    text.append("&0 ").append(entry, slash == std::string::npos ? 0 : slash + 1);
  } else {
    text.append("&").append(std::to_string(i)).append(" ").append(entry);
  }
  if (text.size() > maxLength) text.resize(maxLength);
  return text;
}

}  // namespace orvel
