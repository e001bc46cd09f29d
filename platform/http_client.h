#pragma once
// A blocking HTTP POST client, and the prompt that lets the player get past a failure that the
// player can fix (a certificate the client does not trust, a password the server asks for).
// No library types cross this header.

#include <atomic>
#include <string>

namespace platform {

struct HttpPostRequest {
    std::string scheme;  // "http" or "https"
    std::string host;    // a name, an IPv4 address, or an IPv6 address without brackets
    int port = 0;
    std::string path;    // from the first "/", query included
    std::string user;    // basic authentication, sent only when not empty
    std::string password;
    std::string contentType;
    std::string body;
    bool verifyCertificate = true;  // HTTPS: refuse a certificate the system does not trust
    // When given, another thread may set it to abandon the post; Post then returns Stopped soon
    // (within about a second).
    const std::atomic<bool>* stop = nullptr;
};

enum class HttpSendFailure {
    None,         // a reply came: status and body are set
    Certificate,  // HTTPS certificate refused; a resend with verifyCertificate off may pass
    Connection,   // anything else on the way: no reply
    Stopped,      // abandoned through the request's stop flag
};

struct HttpPostReply {
    HttpSendFailure failure = HttpSendFailure::None;
    std::string errorText;  // the platform's text for a failure
    int status = 0;         // 0 when no status could be read; errorCode then says why
    int errorCode = 0;      // the platform's code for a failure
    std::string body;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Sends one POST and waits for the whole reply. Redirects are never followed: a 3xx comes
    // back as it is.
    virtual HttpPostReply Post(const HttpPostRequest& request) = 0;
};

enum class HttpSendProblem {
    Certificate,       // the certificate was refused
    PasswordRequired,  // the server answered 401
};

class HttpSendPrompt {
public:
    virtual ~HttpSendPrompt() = default;
    // Shows the problem to the player, who may change the request (accept the certificate,
    // enter a user and password). Returns false when the player cancels.
    virtual bool Resolve(HttpSendProblem problem, const std::string& errorText,
                         HttpPostRequest& request) = 0;
};

}  // namespace platform
