// Mutated states through the state guard and, when it lets them pass, through JUCE's XML reader
// exactly as a restore reads them (text of min(size - 8, length) bytes from UTF-8, then the
// parser and the tree), under the sanitizers.
#include "guard/StateGuard.h"
#include "support/StateMutator.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace solvane::tests
{
namespace
{
constexpr std::uint32_t kMagic = 0x21324356;

// What JUCE's binary state reader does with bytes that passed the guard.
std::unique_ptr<juce::XmlElement> readLikeJuce (const std::vector<char>& bytes)
{
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes.data() + 4);
    return juce::parseXML (juce::String::fromUTF8 (bytes.data() + 8, juce::jmin ((int) bytes.size() - 8, length)));
}

int depthOf (const juce::XmlElement& e)
{
    int deepest = 0;
    for (auto* child : e.getChildIterator())
        deepest = juce::jmax (deepest, depthOf (*child));
    return deepest + 1;
}

TEST (JuceXmlBehindTheGuard, MutatedStatesReadSafely)
{
    const auto valid = binaryXml (validStateXml());
    StateMutator mutator (2024);
    int parsed = 0;
    for (int i = 0; i < 3000; ++i)
    {
        const auto blob = mutator.mutate (valid);
        const std::vector<char> bytes (blob.begin(), blob.end()); // exact size: an over-read is caught
        if (guard::checkBinaryXml (bytes.data(), bytes.size(), kMagic) != guard::Verdict::kOk)
            continue;
        if (auto xml = readLikeJuce (bytes))
        {
            ++parsed;
            ASSERT_LE (depthOf (*xml), guard::kMaxDepth) << "case " << i;
        }
    }
    EXPECT_GT (parsed, 100);
}

TEST (JuceXmlBehindTheGuard, TheCasesJuceCannotReadAreRefused)
{
    // Each of these makes JUCE read past the buffer, overflow its stack or expand without end;
    // the guard refuses them before JUCE sees them.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    const std::vector<std::string> cases {
        binaryXml ("<a>12345678</a>\xe2").substr (0, 24),
        binaryXml (deep),
        binaryXml ("<!DOCTYPE a [<!ENTITY x \"&x;\">]><a>&x;</a>"),
    };
    for (const auto& c : cases)
        EXPECT_NE (guard::checkBinaryXml (c.data(), c.size(), kMagic), guard::Verdict::kOk);
}
} // namespace
} // namespace solvane::tests
