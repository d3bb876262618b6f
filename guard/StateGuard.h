#pragma once

#include <cstddef>
#include <cstdint>

namespace solvane::guard
{
// The largest state we read in any form (the standalone's limit for state files and texts).
constexpr std::size_t kMaxStateBytes = 16u * 1024u * 1024u;
// Our state is six levels deep and about a hundred elements of a few attributes each. The
// bounds leave room for growth and stay far below what recursive readers survive, and keep the
// name tables that readers build from a hostile state small.
constexpr int kMaxDepth = 32;
constexpr int kMaxElements = 1024;
constexpr int kMaxAttributes = 16;

enum class Verdict
{
    kOk,
    kTooLarge,          // over the size bound, or a size prefix that claims more
    kNotState,          // not of the form the entry point expects
    kBadText,           // not well-formed UTF-8, or a '<' inside a tag
    kTooDeep,           // elements nested deeper than kMaxDepth
    kTooManyElements,   // more than kMaxElements elements
    kTooManyAttributes, // an element with more than kMaxAttributes attributes
    kDeclaration        // a DOCTYPE or other markup declaration (its entities expand without bound)
};

// Well-formed UTF-8: no truncated, overlong, surrogate or out-of-range sequences.
bool isWellFormedUtf8 (const unsigned char* text, std::size_t size);

// XML text as a recursive reader would see it: the size (at most `limit`), the encoding, and a
// scan of the markup for depth, element and attribute counts, up to the first NUL (where
// readers stop).
Verdict checkXml (const char* text, std::size_t size, std::size_t limit = kMaxStateBytes);

// A binary XML state: a 4-byte magic number, a little-endian 32-bit text length, then the
// text. Checks the size and exactly the text bytes a reader of this layout takes, which are
// min(size - 8, length).
Verdict checkBinaryXml (const void* data, std::size_t size, std::uint32_t magic);

// Base64 text of the form "<decimal size>.<characters>": the size prefix is digits only, at
// most `limit`, and the characters are no more than that size needs. `text` need not be
// NUL-terminated; a NUL ends it.
Verdict checkBase64 (const char* text, std::size_t length, std::size_t limit = kMaxStateBytes);
} // namespace solvane::guard
