#pragma once
// SOLVANE_SKY_LIVE: a text file whose sections replace the compiled-in shaders while the
// program runs. A watcher thread of its own looks at the file's stamp twice a second and reads
// it when it changed, so the GL thread only picks up a finished text and never waits on a file.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace solvane::sky
{
class LiveShaders
{
public:
    static constexpr std::size_t kMaxBytes = 256 * 1024; // a larger file is not read

    struct Sections
    {
        std::string vertex, common, clouds, composite;
        bool hasCraft = false; // all four craft sections are present
        std::string craftVertex, craft, spriteVertex, sprite;
    };

    // The text between `name = R"GLSL(` and the next `)GLSL"`; false when either is missing.
    static bool cut (std::string_view text, std::string_view name, std::string& out);
    // False when one of the four sky sections is missing.
    static bool split (std::string_view text, Sections& out);

    explicit LiveShaders (std::string path, double intervalSeconds = 0.5);
    ~LiveShaders();
    LiveShaders (const LiveShaders&) = delete;
    LiveShaders& operator= (const LiveShaders&) = delete;

    const std::string& path() const { return file; }
    // The file's text when it changed since the last call; never waits for the watcher.
    std::optional<std::string> take();

private:
    void watch();

    std::string file;
    double interval;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::optional<std::string> fresh;
    std::thread watcher;
};
} // namespace solvane::sky
