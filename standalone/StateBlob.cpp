#include "standalone/StateBlob.h"

#include <cstring>

namespace juce::state_blob
{
bool readFile (const File& file, MemoryBlock& out, int64 limit)
{
    if (! file.existsAsFile() || file.getSize() > limit)
        return false;

    FileInputStream in (file);

    if (! in.openedOk())
        return false;

    // The file may grow between the size check and the read; read one byte past the limit
    // at most and refuse when that byte arrives.
    MemoryBlock data;
    const auto got = in.readIntoMemoryBlock (data, (ssize_t) limit + 1);

    if ((int64) got > limit || in.getStatus().failed())
        return false;

    out = std::move (data);
    return true;
}

Decoded decode (const String& text, MemoryBlock& out, int64 limit)
{
    const auto* utf8 = text.toRawUTF8();

    switch (solvane::guard::checkBase64 (utf8, std::strlen (utf8), (size_t) jmax ((int64) 0, limit)))
    {
        case solvane::guard::Verdict::kOk: break;
        case solvane::guard::Verdict::kTooLarge: return Decoded::kTooLarge;
        default: return Decoded::kMalformed;
    }

    MemoryBlock data;

    if (! data.fromBase64Encoding (text))
        return Decoded::kMalformed;

    out = std::move (data);
    return Decoded::kOk;
}
} // namespace juce::state_blob
