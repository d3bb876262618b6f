#include "standalone/StateBlob.h"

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
    const int dot = text.indexOfChar ('.');

    if (dot <= 0)
        return Decoded::malformed;

    const auto sizeText = text.substring (0, dot);

    if (! sizeText.containsOnly ("0123456789"))
        return Decoded::malformed;

    if (sizeText.length() > 12)
        return Decoded::tooLarge;

    const auto claimed = sizeText.getLargeIntValue();
    const auto charsNeeded = (claimed * 8 + 5) / 6;

    if (claimed > limit || text.length() - dot - 1 > charsNeeded)
        return Decoded::tooLarge;

    MemoryBlock data;

    if (! data.fromBase64Encoding (text))
        return Decoded::malformed;

    out = std::move (data);
    return Decoded::ok;
}
} // namespace juce::state_blob
