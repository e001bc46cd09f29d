#pragma once
// HttpClient on libcurl: HTTP and HTTPS, basic authentication, no redirects, no proxy other than
// what the environment configures.

#include <cstddef>

#include "platform/http_client.h"

namespace platform {

// Bounds of one post, so that a server that stops answering or never stops sending cannot keep
// a post going forever.
struct CurlPostLimits {
    long connectSeconds = 30;        // to establish the connection
    long stallSeconds = 60;          // with no byte moving either way
    long totalSeconds = 180;         // for the whole exchange
    size_t maxReplyBytes = 4 << 20;  // a longer reply body is refused
};

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(CurlPostLimits limits = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpPostReply Post(const HttpPostRequest& request) override;

private:
    CurlPostLimits limits_;
};

}  // namespace platform
