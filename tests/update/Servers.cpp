/*
 * Gives the tests throwaway loopback servers by driving the openssl command line and raw sockets.
 * A Pki writes keys and certificates to a temporary directory, a TlsServer takes a pair of them
 * and serves files from a directory of its own, and a TcpListener answers or stalls on its own
 * thread. trustOnly sets a process-wide CA path that the curl wrapper reads when a URL is set, so
 * it has to be called before the request under test begins. Ports are chosen by the kernel and
 * read back, so no fixed number can clash.
 */
#include "Servers.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <vector>

namespace
{
// Points into the buffer of trustedCaPath, which has to outlive its use. Null leaves curl's own
// trust store in force.
std::atomic<const char*> trustedCa { nullptr };
std::string trustedCaPath;
} // namespace

// The test program links with --wrap=curl_easy_setopt: every option JUCE sets passes through
// here, and a URL set while a test CA is trusted also points curl's CA file at it.
extern "C" CURLcode __real_curl_easy_setopt (CURL* handle, CURLoption option, ...);

extern "C" CURLcode __wrap_curl_easy_setopt (CURL* handle, CURLoption option, ...)
{
    va_list args;
    va_start (args, option);
    CURLcode rc;
    // curl numbers its options by argument type, and a variadic argument must be fetched as the
    // type that was passed. CURLOPT_URL, for instance, is in the pointer range and takes the
    // second branch.
    if (option < CURLOPTTYPE_OBJECTPOINT)
        rc = __real_curl_easy_setopt (handle, option, va_arg (args, long));
    else if (option < CURLOPTTYPE_OFF_T)
        rc = __real_curl_easy_setopt (handle, option, va_arg (args, void*));
    else
        rc = __real_curl_easy_setopt (handle, option, va_arg (args, curl_off_t));
    va_end (args);
    if (option == CURLOPT_URL)
        if (const char* ca = trustedCa.load())
            __real_curl_easy_setopt (handle, CURLOPT_CAINFO, ca);
    return rc;
}

namespace solvane::tests
{
namespace
{
bool run (const juce::String& command)
{
    return std::system ((command + " >/dev/null 2>&1").toRawUTF8()) == 0;
}

int boundPort (int fd)
{
    sockaddr_in a {};
    socklen_t n = sizeof (a);
    getsockname (fd, (sockaddr*) &a, &n);
    return ntohs (a.sin_port);
}

// Returns a listening descriptor that the caller must close, or -1 with port left unchanged.
// Binding to port 0 makes the kernel pick a free one, which boundPort then reads back.
int listenOn (const char* address, int& port)
{
    const int fd = socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = 0;
    inet_pton (AF_INET, address, &a.sin_addr);
    if (fd < 0 || bind (fd, (sockaddr*) &a, sizeof (a)) != 0 || listen (fd, 16) != 0)
    {
        if (fd >= 0)
            close (fd);
        return -1;
    }
    port = boundPort (fd);
    return fd;
}
} // namespace

Pki::Pki()
{
    dir = juce::File::createTempFile ("pki");
    dir.createDirectory();
    ca = dir.getChildFile ("ca.pem");
    cert = dir.getChildFile ("server.pem");
    key = dir.getChildFile ("server.key");
    selfCert = dir.getChildFile ("self.pem");
    selfKey = dir.getChildFile ("self.key");
    const auto d = dir.getFullPathName().quoted();
    const juce::String ec = "-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes";
    // A TLS client checks an IP address against this extension, so the certificate signed by the
    // CA has to carry the loopback address here.
    dir.getChildFile ("ext").replaceWithText ("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    // The order matters: the third command signs the request from the second with the CA from the
    // first. The chain stops at the first failure, so ok means that all four succeeded.
    ok = run ("cd " + d + " && openssl req -x509 " + ec + " -keyout ca.key -out ca.pem -days 2 -subj /CN=SolvaneTestCA")
         && run ("cd " + d + " && openssl req " + ec + " -keyout server.key -out server.csr -subj /CN=127.0.0.1")
         && run ("cd " + d + " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile ext")
         && run ("cd " + d + " && openssl req -x509 " + ec + " -keyout self.key -out self.pem -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1");
}

void trustOnly (const juce::File& caFile)
{
    // The string is assigned before its pointer is published, because assignment can move the
    // buffer. A default File publishes null instead.
    trustedCaPath = caFile.getFullPathName().toStdString();
    trustedCa = caFile == juce::File() ? nullptr : trustedCaPath.c_str();
}

TlsServer::TlsServer (const juce::File& cert, const juce::File& key)
    : root (juce::String(), juce::TemporaryFile::useHiddenFile)
{
    root.getFile().createDirectory();
    // The server resolves request names against its working directory, hence the cd. With exec,
    // openssl replaces the shell, so killing the process hits the server itself.
    const auto command = "cd " + root.getFile().getFullPathName().quoted() + " && exec openssl s_server -accept 127.0.0.1:0 -HTTP -cert "
                         + cert.getFullPathName().quoted() + " -key " + key.getFullPathName().quoted();
    const auto log = root.getFile().getSiblingFile (root.getFile().getFileName() + ".log");
    if (! process.start (juce::StringArray { "/bin/sh", "-c", command + " > " + log.getFullPathName().quoted() + " 2>&1" }, 0))
        return;
    juce::String seen;
    for (int i = 0; i < 200 && ! seen.contains ("ACCEPT"); ++i)
    {
        juce::Thread::sleep (25);
        seen = log.loadFileAsString();
    }
    log.deleteFile();
    const auto line = seen.fromFirstOccurrenceOf ("ACCEPT", false, false).upToFirstOccurrenceOf ("\n", false, false);
    portNumber = line.fromLastOccurrenceOf (":", false, false).getIntValue();
}

TlsServer::~TlsServer()
{
    process.kill();
    root.getFile().deleteRecursively();
}

void TlsServer::serve (const juce::String& name, const std::string& response)
{
    root.getFile().getChildFile (name).replaceWithData (response.data(), response.size());
}

TcpListener::TcpListener (const char* address, Mode m, std::string r)
    : mode (m),
      response (std::move (r))
{
    // Binding happens before the thread starts, so port() is valid once the constructor returns.
    // If it fails, fd is -1 and the loop is never entered.
    fd = listenOn (address, portNumber);
    thread = std::thread ([this]
                          {
        std::vector<int> held;
        while (! stop && fd >= 0)
        {
            pollfd p { fd, POLLIN, 0 };
            // The 50 ms timeout lets an idle loop notice stop soon.
            if (poll (&p, 1, 50) <= 0)
                continue;
            const int c = accept (fd, nullptr, nullptr);
            if (c < 0)
                continue;
            ++accepted;
            if (mode == Mode::kSilent)
            {
                // Keeping the descriptor open leaves the client waiting; closing it would end the
                // connection at once.
                held.push_back (c);
                continue;
            }
            char request[4096];
            pollfd in { c, POLLIN, 0 };
            if (poll (&in, 1, 2000) > 0)
                (void) ::read (c, request, sizeof (request));
            (void) ::write (c, response.data(), response.size());
            close (c);
        }
        for (int c : held)
            close (c); });
}

TcpListener::~TcpListener()
{
    // The thread uses fd, so it must be joined before the descriptor is closed.
    stop = true;
    thread.join();
    if (fd >= 0)
        close (fd);
}

int closedPort()
{
    int port = 0;
    const int fd = listenOn ("127.0.0.1", port);
    if (fd >= 0)
        close (fd);
    return port;
}

std::string httpResponse (int status, const std::string& body, const std::string& extraHeaders)
{
    // A blank line must separate headers from body, so each extra header has to bring its own
    // trailing CRLF. A body of {} gives Content-Length: 2.
    return "HTTP/1.0 " + std::to_string (status) + " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (body.size())
           + "\r\n" + extraHeaders + "\r\n" + body;
}
} // namespace solvane::tests
