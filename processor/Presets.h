#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace solvane::presets
{
// One parameter value of a preset, in the parameter's own units (choice index for choices).
struct Value
{
    const char* id;
    float value;
};

struct Preset
{
    const char* name;
    std::array<Value, 4> values;
    int count;

    // The preset's value for a parameter, or nothing when the preset leaves it at its default.
    std::optional<float> valueOf (std::string_view id) const
    {
        for (int i = 0; i < count; ++i)
            if (id == values[(size_t) i].id)
                return values[(size_t) i].value;
        return std::nullopt;
    }
};

// The four factory presets; every parameter a preset does not list is at its default.
inline constexpr std::array<Preset, 4> kFactory { {
    { "Default", {}, 0 },
    { "Octave cloud", { { { "interval", 0.0f }, { "amount", 0.8f }, { "decay", 8.0f } } }, 3 },
    { "Fifth and octave", { { { "interval", 0.0f }, { "voiceb", 3.0f }, { "voiceblevel", -9.0f } } }, 3 },
    { "Under the cloud", { { { "interval", 0.0f }, { "voiceb", 1.0f }, { "voiceblevel", -6.0f } } }, 3 },
} };
} // namespace solvane::presets
