// Stub (to be written).
#include "core/recent_files.h"
namespace orvel {
void RecentFiles::Load(std::vector<std::string>) {}
bool RecentFiles::IsPlaceholderOnly() const { return true; }
void RecentFiles::Add(const std::string&) {}
std::string RecentFiles::MenuText(size_t, size_t) const { return {}; }
}  // namespace orvel
