#pragma once
// A strict reader for one flat JSON object (strings, numbers, booleans and null as values; no
// nesting), the only shape the update site answers with, and the strict UTF-8 rule it and the
// release-notes cleaner share. Refuses rather than guesses: nothing partial is ever returned.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::appkit::update::detail
{
struct FlatValue
{
    static constexpr int kString = 0, kInteger = 1, kReal = 2, kBool = 3, kNull = 4;

    int kind = kNull;
    std::string text; // strings
    std::int64_t integer = 0;
    bool boolean = false; // a real number's value is not kept
};

struct Member
{
    std::string key;
    FlatValue value;
};

inline constexpr int kMaxMembers = 32;

// Cursor over the text; every operation gives false on refusal and leaves the position anywhere.
struct Reader
{
    const char* text = nullptr;
    std::size_t length = 0;
    std::size_t pos = 0;

    bool atEnd() const { return pos >= length; }
    void skipSpace();
    bool string (std::string& out); // the position is just after the opening quote
    bool value (FlatValue& out);
    bool number (FlatValue& out);
    bool hex4 (unsigned& out);
    bool literal (std::string_view word);
};

// Reads the whole text as one flat object into members (cleared first).
bool readFlatObject (std::string_view text, std::vector<Member>& members);

// Appends a code point (at most U+10FFFF) in UTF-8, 1 to 4 bytes.
void appendUtf8 (std::string& out, unsigned codePoint);

// The length of the well-formed UTF-8 sequence starting at text[i] (1 to 4), or 0 when it is
// ill-formed or cut off by the end: no overlong forms, no surrogates, nothing above U+10FFFF.
int utf8SequenceLength (std::string_view text, std::size_t i);

// Decodes the sequence of utf8SequenceLength's length at text[i].
unsigned decodeUtf8 (std::string_view text, std::size_t i, int length);

// Whether all of the text is well-formed UTF-8; a NUL byte ends the check as valid.
bool isValidUtf8 (std::string_view text);

// The longest prefix of at most maxBytes bytes that does not end inside a UTF-8 sequence.
std::string_view utf8Prefix (std::string_view text, std::size_t maxBytes);
} // namespace tarnwick::appkit::update::detail
