#pragma once

#include "guard/StateGuard.h"

#include <juce_core/juce_core.h>

namespace juce
{
// Bounded readers for saved plug-in states: a state file chosen by the user and the Base64
// text kept under "filterState". Anything larger than the limit is refused, so a wrong or
// damaged file cannot make the program read or allocate without bound.
namespace state_blob
{
constexpr int64 kMaxBytes = (int64) solvane::guard::kMaxStateBytes;

// Reads the whole file into `out`; false when it is missing, unreadable or over `limit` bytes.
bool readFile (const File& file, MemoryBlock& out, int64 limit = kMaxBytes);

enum class Decoded
{
    kOk,
    kMalformed, // not of JUCE's "<size>.<chars>" Base64 form, or a character outside its alphabet
    kTooLarge   // claims more than the limit, or carries more characters than its size needs
};

// Decodes JUCE's Base64 text into `out`, which is left alone unless the result is `kOk`.
Decoded decode (const String& text, MemoryBlock& out, int64 limit = kMaxBytes);
} // namespace state_blob
} // namespace juce
