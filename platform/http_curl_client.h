#pragma once
// HttpClient on libcurl: HTTP and HTTPS, basic authentication, no redirects, no proxy other than
// what the environment configures.

#include "platform/http_client.h"

namespace platform {

class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpPostReply Post(const HttpPostRequest& request) override;
};

}  // namespace platform
