// The input router allocates nothing on the audio thread, counted by the program's replaced
// operator new (tests/support): every kind of choice, ramps begun in the middle of others,
// channels that are not active, missing inputs and outputs, blocks of any length.
#include "appkit/InputPick.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace solvane::tests
{
namespace
{
using tarnwick::appkit::InputChoice;
using tarnwick::appkit::InputPick;

TEST (InputPickAllocation, NothingInProcess)
{
    constexpr int kSamples = 2048;
    constexpr std::uint64_t kActive = 0xF0F0F0F0F0F0F0F5ull; // gaps: some choices name inactive channels
    int active = 0;
    for (int c = 0; c < 64; ++c)
        active += (int) ((kActive >> c) & 1u);

    std::vector<std::vector<float>> device ((size_t) active, std::vector<float> (kSamples, 0.25f));
    std::vector<const float*> ins;
    for (auto& ch : device)
        ins.push_back (ch.data());
    ins[3] = nullptr; // a device may pass no buffer for an input
    std::vector<std::vector<float>> picked (6, std::vector<float> (kSamples));
    std::vector<float*> outs;
    for (auto& ch : picked)
        outs.push_back (ch.data());
    outs[4] = nullptr;

    auto router = std::make_unique<InputPick>();
    router->prepare (48000.0, kActive);

    const InputChoice choices[] = { { InputChoice::kSummed, 0, 2 }, { InputChoice::kPair, 63, 4 }, { InputChoice::kSingle, 1, 0 }, { InputChoice::kPair, 5, 5 }, { InputChoice::kSummed, 62, 9 }, { 7, 40, 41 } };
    const int lengths[] = { 1, 64, 480, 2048, 0, 17 };
    const int pickedCounts[] = { 6, 1, 2, 3, 0 };

    AllocationCounter counter;
    for (const auto& choice : choices)
    {
        router->word.store (choice.toWord());
        for (int n : lengths)
            for (int k : pickedCounts)
                router->process (ins.data(), (int) ins.size(), outs.data(), k, n);
        for (auto& peak : router->peaks)
            peak.exchange (0.0f);
    }
    EXPECT_EQ (counter.count(), 0);
}
} // namespace
} // namespace solvane::tests
