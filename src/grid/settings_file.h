// The settings file: one profile file, always addressed by its bare name, which the platform's
// profile functions resolve to the Windows directory. The grid keeps its "Grid" section there;
// the shell the others.
#pragma once

namespace orvel {

constexpr char kSettingsFile[] = "Orvel.ini";

}  // namespace orvel
