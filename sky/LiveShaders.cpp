/*
 * Polls a text file on a watcher thread and hands its newest contents to take, while cut and split
 * pick the shader sections out of such a text. watch fills fresh and take empties it, both under
 * lock, so a text nobody took is replaced by the next one. The destructor sets stopping, wakes the
 * thread and joins it.
 */
#include "sky/LiveShaders.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace solvane::sky
{
bool LiveShaders::cut (std::string_view text, std::string_view name, std::string& out)
{
    // The marker includes the equals sign, so craft does not match at craftVertex; case counts, so
    // vertex does not match inside it either.
    const std::string open = std::string (name) + " = R\"GLSL(";
    const auto from = text.find (open);
    if (from == std::string_view::npos)
        return false;
    const auto start = from + open.size();
    const auto end = text.find (")GLSL\"", start);
    if (end == std::string_view::npos)
        return false;
    out.assign (text.substr (start, end - start));
    return true;
}

bool LiveShaders::split (std::string_view text, Sections& out)
{
    // Filled apart, so out stays untouched on failure.
    Sections s;
    if (! (cut (text, "vertex", s.vertex) && cut (text, "common", s.common) && cut (text, "clouds", s.clouds)
           && cut (text, "composite", s.composite)))
        return false;
    // Stops at the first missing section and may leave earlier ones filled, so hasCraft must be
    // asked first.
    s.hasCraft = cut (text, "craftVertex", s.craftVertex) && cut (text, "craft", s.craft)
                 && cut (text, "spriteVertex", s.spriteVertex) && cut (text, "sprite", s.sprite);
    out = std::move (s);
    return true;
}

LiveShaders::LiveShaders (std::string path, double intervalSeconds)
    : file (std::move (path)),
      interval (intervalSeconds)
{
    watcher = std::thread ([this]
                           { watch(); });
}

LiveShaders::~LiveShaders()
{
    {
        std::lock_guard<std::mutex> hold (lock);
        // Set under the lock, so the watcher cannot miss it between testing stopping and falling
        // asleep.
        stopping = true;
    }
    wake.notify_all();
    watcher.join();
}

std::optional<std::string> LiveShaders::take()
{
    std::unique_lock<std::mutex> hold (lock, std::try_to_lock);
    if (! hold.owns_lock() || ! fresh)
        return std::nullopt;
    auto text = std::move (fresh);
    // A moved-from optional still holds a value; without the reset the next call would return it
    // again.
    fresh.reset();
    return text;
}

void LiveShaders::watch()
{
    namespace fs = std::filesystem;
    std::optional<fs::file_time_type> seen;
    std::unique_lock<std::mutex> hold (lock);
    while (! stopping)
    {
        // File work runs unlocked, so take can get the lock meanwhile.
        hold.unlock();
        std::error_code ec;
        const auto stamp = fs::last_write_time (file, ec);
        std::optional<std::string> text;
        if (! ec && (! seen || *seen != stamp))
        {
            // Noted before reading: a change during the read is seen next time, and a bad file is
            // reported once per stamp.
            seen = stamp;
            const auto bytes = fs::file_size (file, ec);
            if (ec)
                std::fprintf (stderr, "sky live: cannot read %s\n", file.c_str());
            else if (bytes > kMaxBytes)
                std::fprintf (stderr, "sky live: %s is larger than 256 KiB, not read\n", file.c_str());
            else
            {
                std::ifstream in (file, std::ios::binary);
                std::string all ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
                // The size is tested again because the file may have grown since.
                if (in.bad() || all.size() > kMaxBytes)
                    std::fprintf (stderr, "sky live: cannot read %s\n", file.c_str());
                else
                    text = std::move (all);
            }
        }
        hold.lock();
        if (text)
            fresh = std::move (text);
        wake.wait_for (hold, std::chrono::duration<double> (interval), [this]
                       { return stopping; });
    }
}
} // namespace solvane::sky
