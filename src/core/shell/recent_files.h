// The recent-files list: entry 0 is the newest; at most 15 entries after an addition.
// When no file is known it holds the single placeholder "( null )".
#pragma once

#include <string>
#include <vector>

namespace orvel {

constexpr char kRecentPlaceholder[] = "( null )";
constexpr size_t kRecentMax = 15;

class RecentFiles {
 public:
  // Replaces the list with stored entries; an empty list becomes the placeholder.
  void Load(std::vector<std::string> entries);
  const std::vector<std::string>& entries() const { return entries_; }
  bool IsPlaceholderOnly() const;
  // Entry 0 is the placeholder (exact text; only entry 0 counts): its menu item is grayed.
  bool HasPlaceholder() const;
  // Drops the placeholder, removes the first entry that begins with path (case-insensitive),
  // inserts path at the top and trims the list to 15 entries.
  void Add(const std::string& path);
  // The menu text of entry i: the placeholder itself, "&0 <file part>" for entry 0, and
  // "&<i> <path>" for the others; never longer than maxLength characters.
  std::string MenuText(size_t i, size_t maxLength = 259) const;

 private:
  std::vector<std::string> entries_{kRecentPlaceholder};
};

}  // namespace orvel
