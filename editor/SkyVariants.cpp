// The cloud layers' variants decoded on demand: the claims, the worker and the dropping.
#include "editor/SkyVariants.h"

#include <algorithm>
#include <chrono>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace solvane::sky
{
LayerVariants::LayerVariants (std::vector<Bytes> f, Decode d, std::vector<Pixels> already)
    : files (std::move (f)),
      decode (std::move (d)),
      decoded (std::move (already))
{
    // The given pixels may cover fewer keys than there are files, or none. The missing ones become
    // null, so every valid key can index all the vectors.
    decoded.resize (files.size());
    claimedBy.assign (files.size(), 0);
    failed.assign (files.size(), false);
    // The worker starts last because run() reads the vectors sized above.
    worker = std::thread ([this]
                          { run(); });
}

LayerVariants::~LayerVariants()
{
    {
        // Setting the flag under the mutex keeps the worker from missing it between its test and
        // its sleep. A decode already running is finished before the thread ends.
        const std::lock_guard<std::mutex> lock (mutex);
        stop = true;
    }
    wake.notify_all();
    worker.join();
}

int LayerVariants::join()
{
    const std::lock_guard<std::mutex> lock (mutex);
    const int id = nextId++;
    claims.emplace_back (id, std::vector<int> {});
    return id;
}

void LayerVariants::claim (int id, std::vector<int> keys)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto it = std::find_if (claims.begin(), claims.end(), [id] (const auto& c)
                                      { return c.first == id; });
        if (it == claims.end())
            return;
        // Keys out of range are removed here, so the loops over claims can index without checks. A
        // key given twice counts twice and is later taken off twice.
        keys.erase (std::remove_if (keys.begin(), keys.end(), [this] (int k)
                                    { return k < 0 || k >= size(); }),
                    keys.end());
        // The old claim comes off before the new one goes on, and release() runs after both, so a
        // shared key survives. Going from {3, 4} to {4, 5}, only 3 can fall to zero claimants.
        for (const int k : it->second)
            --claimedBy[(size_t) k];
        for (const int k : keys)
            ++claimedBy[(size_t) k];
        it->second = std::move (keys);
        claimedOnce = true;
        release();
    }
    wake.notify_all();
    // A smaller claim can settle the set without any decode, so waiters must test again too.
    landed.notify_all();
}

void LayerVariants::leave (int id)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto it = std::find_if (claims.begin(), claims.end(), [id] (const auto& c)
                                      { return c.first == id; });
        if (it == claims.end())
            return;
        for (const int k : it->second)
            --claimedBy[(size_t) k];
        claims.erase (it);
        release();
    }
    wake.notify_all();
    landed.notify_all();
}

LayerVariants::Pixels LayerVariants::pixels (int key) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    // The caller gets a share in the pixels, so they stay valid while it paints even if the
    // variant is dropped meanwhile.
    return key >= 0 && key < size() ? decoded[(size_t) key] : nullptr;
}

bool LayerVariants::waitSettled (double seconds) const
{
    std::unique_lock<std::mutex> lock (mutex);
    return landed.wait_for (lock, std::chrono::duration<double> (seconds), [this]
                            { return missing() < 0; });
}

int LayerVariants::missing() const
{
    // Needs the mutex held. Claimants are served in the order they joined, each one's keys in the
    // order given.
    for (const auto& c : claims)
        for (const int k : c.second)
            if (decoded[(size_t) k] == nullptr && ! failed[(size_t) k])
                return k;
    return -1;
}

void LayerVariants::release()
{
    if (! claimedOnce)
        return; // the pixels decoded with the set wait for the first claim
    for (size_t k = 0; k < decoded.size(); ++k)
        if (decoded[k] != nullptr && claimedBy[k] == 0)
            dropped.push_back (std::move (decoded[k]));
}

// Decodes the claimed variants one at a time, the mutex let go meanwhile, and frees the
// dropped ones here, giving their pages back, so neither costs the message thread.
void LayerVariants::run()
{
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        wake.wait (lock, [this]
                   { return stop || ! dropped.empty() || missing() >= 0; });
        if (stop)
            return;
        if (! dropped.empty())
        {
            auto gone = std::move (dropped);
            dropped.clear();
            lock.unlock();
            gone.clear();
#if defined(__GLIBC__)
            malloc_trim (0);
#endif
            lock.lock();
            continue;
        }
        const int key = missing();
        lock.unlock();
        // Reading these without the mutex works because the files and the decoder are const.
        auto bytes = decode (files[(size_t) key]);
        Pixels made = bytes.empty() ? nullptr : std::make_shared<const Bytes> (std::move (bytes));
        lock.lock();
        // A failed variant is marked for good, or missing() would return it again and the worker
        // would never rest.
        if (made == nullptr)
            failed[(size_t) key] = true;
        else if (claimedBy[(size_t) key] > 0 && decoded[(size_t) key] == nullptr)
            decoded[(size_t) key] = std::move (made);
        else
            dropped.push_back (std::move (made)); // no longer claimed
        landed.notify_all();
    }
}
} // namespace solvane::sky
