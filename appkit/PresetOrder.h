#pragma once
// The presets as the header's preset cell knows them, and the fixed order its arrows step
// through: the default preset, the factory presets section by section, then the user
// presets, wrapping around at both ends.
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::appkit::presetmenu
{
struct Input
{
    std::vector<std::string> sections;                // section titles, in menu order
    std::vector<std::pair<int, std::string>> factory; // section index and name, in list order
    std::vector<std::string> users;                   // user presets' names
    int kind = 0;                                     // 0 none recognised, 1 default, 2 factory, 3 user
    int index = -1;                                   // into `factory` for kind 2, else -1
    std::string currentName;                          // shown on the name button
    bool modified = false;                            // changed since it was loaded
    std::string defaultName = "Default";
    std::string suffix; // drawn before the names of factory and user presets
};

struct Step
{
    int kind = 1;   // 1 default, 2 factory, 3 user
    int index = -1; // -1 for the default, else into `factory` or `users`

    bool operator== (const Step& o) const { return kind == o.kind && index == o.index; }
    bool operator!= (const Step& o) const { return ! (*this == o); }
};

// The default, then each section's factory entries in list order (entries of no listed
// section are left out), then every user preset. Never empty.
std::vector<Step> order (const Input& in);

// The step after (direction >= 0) or before (direction < 0) the loaded preset, wrapping
// around; the default when nothing loaded is recognised. A user preset is recognised by
// its name, so the first of two equal names counts.
Step neighbour (const Input& in, int direction);
} // namespace tarnwick::appkit::presetmenu
