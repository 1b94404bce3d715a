#pragma once
#include <cstdint>
#include <string>

namespace ZARN::Driver {

// What one exchange brought back: every byte the server sent until it closed the connection.
struct HttpResponse {
    int status = 0;   // from the status line; 0 when there was none
    std::string head; // status line and headers, with their CR LF, up to the blank line
    std::string body;
};

// How a connection attempt ended.
enum class ConnectResult { connected, refused, failed };

// A Winsock client on 127.0.0.1 (or another IPv4 address): a real TCP peer for a server in another
// process (and so, under Wine, for a server that Linux programs reach the same way). Every
// operation is bounded by timeoutMs.
class HttpClient {
public:
    // host: the server's IPv4 address in host order.
    explicit HttpClient(uint16_t port, unsigned timeoutMs = 5000, uint32_t host = 0x7F000001);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends request (as given, CR LFs and all) and reads until the server closes; false on a
    // refused or failed connection, a send error or a timeout.
    bool exchange(const std::string& request, HttpResponse& response) const;
    // "GET path HTTP/1.0" with an empty header block.
    bool get(const std::string& path, HttpResponse& response) const;
    // Whether a connection is accepted, refused (nothing listens) or failed otherwise.
    ConnectResult tryConnect() const;

    // A port that nothing listens on at the moment: bound with port 0 and let go.
    static uint16_t findFreePort();

private:
    uint16_t port;
    unsigned timeoutMs;
    uint32_t host;
    bool started;
};

} // namespace ZARN::Driver
