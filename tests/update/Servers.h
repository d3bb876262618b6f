#pragma once
// Local servers for the update checker's tests, all on loopback addresses: TLS servers run by
// `openssl s_server` with certificates made for the test, a raw TCP listener that can answer
// plain HTTP or hold connections without answering, and a port that nobody listens on.
#include <juce_core/juce_core.h>

#include <atomic>
#include <string>
#include <thread>

namespace solvane::tests
{
// A test CA, a server certificate it signed for 127.0.0.1, and a self-signed one.
struct Pki
{
    Pki();
    bool ok = false;
    juce::File dir, ca, cert, key, selfCert, selfKey;
};

// Makes curl (as called by JUCE's stream in this test program) trust only this CA file while
// set; the product never does this. Empty restores curl's own trust store.
void trustOnly (const juce::File& caFile);

class TlsServer
{
public:
    TlsServer (const juce::File& cert, const juce::File& key);
    ~TlsServer();
    int port() const { return portNumber; }
    // A file that the server sends verbatim as the whole response to GET /name.
    void serve (const juce::String& name, const std::string& response);

private:
    juce::TemporaryFile root;
    juce::ChildProcess process;
    int portNumber = 0;
};

class TcpListener
{
public:
    enum class Mode
    {
        kAnswer, // sends `response` and closes
        kSilent  // accepts and never sends anything
    };
    TcpListener (const char* address, Mode mode, std::string response = {});
    ~TcpListener();
    int port() const { return portNumber; }
    int connections() const { return accepted; }

private:
    int fd = -1, portNumber = 0;
    Mode mode;
    std::string response;
    std::atomic<int> accepted { 0 };
    std::atomic<bool> stop { false };
    std::thread thread;
};

// A loopback port that was free a moment ago and has no listener.
int closedPort();

std::string httpResponse (int status, const std::string& body, const std::string& extraHeaders = {});
} // namespace solvane::tests
