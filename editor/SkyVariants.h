#pragma once
// The cloud layers' baked variants of a picture set: kept as JPEG files and decoded on a worker
// thread only while a picture sky is near them. Every picture sky that holds the set claims the
// variants its tone and amount blend and those a knob move reaches next; the union of the
// claims is kept decoded and the rest is dropped. The state sits under one mutex that the
// worker never holds while it decodes, so a claim or a look-up never waits for a decode.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace solvane::sky
{
class LayerVariants
{
public:
    using Bytes = std::vector<std::uint8_t>;
    using Pixels = std::shared_ptr<const Bytes>;
    // A variant's pixels from its file; empty when it does not decode.
    using Decode = std::function<Bytes (const Bytes& file)>;

    // The files by key, the decoder, and pixels already decoded (by key, null where not),
    // kept until the first claim.
    LayerVariants (std::vector<Bytes> files, Decode decode, std::vector<Pixels> decoded = {});
    ~LayerVariants();

    int size() const { return (int) files.size(); }
    const Bytes& file (int key) const { return files[(size_t) key]; }
    const Decode& decoder() const { return decode; }

    // A new claimant's id, with nothing claimed yet.
    int join();
    // Replaces the claimant's claim by `keys`, the most urgent first.
    void claim (int id, std::vector<int> keys);
    void leave (int id);

    // The decoded pixels of the variant, or null while it is not decoded.
    Pixels pixels (int key) const;
    // Waits until every claimed variant is decoded (or failed), for tools and tests that paint
    // at once; false when the time ran out first.
    bool waitSettled (double seconds = 60.0) const;

private:
    int missing() const; // the first claimed variant that is neither decoded nor failed, or -1
    void release();      // moves the decoded variants that nobody claims to `dropped`
    void run();

    const std::vector<Bytes> files;
    const Decode decode;
    mutable std::mutex mutex;
    mutable std::condition_variable wake, landed;
    std::vector<std::pair<int, std::vector<int>>> claims;
    std::vector<Pixels> decoded, dropped;
    std::vector<int> claimedBy; // by key: how many claimants claim it
    std::vector<bool> failed;
    bool claimedOnce = false, stop = false;
    int nextId = 0;
    std::thread worker;
};
} // namespace solvane::sky
