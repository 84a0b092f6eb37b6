#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stillmon {

// A webhook's address taken apart for the HTTP client. The user and password of an address
// such as https://me:secret@ntfy.example/still go to the server as basic authentication, and
// are never shown: messages name the address without them.
struct WebhookUrl {
    bool tls = false;  // https
    std::string user;
    std::string password;
    std::string host;  // without the brackets of an IPv6 address
    int port = 0;
    std::string target;  // path and query, "/" at least
    std::string shown;   // the address without user and password
};

// Nothing for an address the client cannot reach: no http:// or https://, or a host and port
// that read_host_and_port refuses to a client.
std::optional<WebhookUrl> read_webhook_url(std::string_view url);

}  // namespace stillmon
