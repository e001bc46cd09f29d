/*
 * Sends one HTTP or HTTPS POST through a libcurl easy handle and sorts the outcome into the
 * request's failure kinds. Post builds the URL and headers, sets the transfer's limits from
 * CurlPostLimits, and runs curl_easy_perform. It collects the body through AppendToBody and polls
 * the request's stop flag through CheckStop. Each client object initialises libcurl's global state
 * in its constructor and cleans it up in its destructor.
 */
#include "platform/http_curl_client.h"

#include <memory>

#include <curl/curl.h>

namespace platform {
namespace {

// These deleters let unique_ptr free the easy handle and the header list on every return from
// Post.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The body collected so far, the most it may hold, and whether a write was refused for going past
// that.
struct ReplyBody {
    std::string bytes;
    size_t maxBytes = 0;
    bool tooLong = false;
};

// Keeps the reply body; taking less than offered makes curl end the transfer.
size_t AppendToBody(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<ReplyBody*>(target);
    const size_t length = size * count;
    // bytes never grows past maxBytes, so the subtraction cannot wrap. With a 4 MiB limit and 4
    // MiB - 100 bytes already kept, a 200-byte chunk is refused whole.
    if (length > body->maxBytes - body->bytes.size()) {
        body->tooLong = true;
        return 0;
    }
    body->bytes.append(data, length);
    return length;
}

// Called by curl often while a transfer runs, about once a second while nothing moves; a
// non-zero return ends the transfer.
int CheckStop(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A relaxed load is enough, because the flag is only a request to stop and orders no other
    // data.
    return static_cast<const std::atomic<bool>*>(stop)->load(std::memory_order_relaxed) ? 1 : 0;
}

std::string BuildUrl(const HttpPostRequest& request) {
    const bool ipv6 = request.host.find(':') != std::string::npos;
    std::string url = request.scheme + "://";
    url += ipv6 ? "[" + request.host + "]" : request.host;
    url += ":" + std::to_string(request.port);
    url += request.path.empty() ? "/" : request.path;
    return url;
}

HttpPostReply Failure(HttpSendFailure kind, CURLcode code, const char* detail) {
    HttpPostReply reply;
    reply.failure = kind;
    // The error buffer is empty when curl wrote nothing into it, and then curl's generic text for
    // the code is used.
    reply.errorText = detail[0] != '\0' ? detail : curl_easy_strerror(code);
    reply.errorCode = static_cast<int>(code);
    return reply;
}

}  // namespace

CurlHttpClient::CurlHttpClient(CurlPostLimits limits) : limits_(limits) {
    // The global init is paired with the cleanup in the destructor.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

CurlHttpClient::~CurlHttpClient() { curl_global_cleanup(); }

HttpPostReply CurlHttpClient::Post(const HttpPostRequest& request) {
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return Failure(HttpSendFailure::Connection, CURLE_FAILED_INIT, "");
    CURL* h = easy.get();

    std::string contentType = "Content-Type: " + request.contentType;
    // The Content-Type header is built from the request, so a request with an empty contentType
    // still sends the header name with no value.
    std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, contentType.c_str()));
    // Without this curl waits for a "100 Continue" before sending a large body.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));

    const std::string url = BuildUrl(request);
    ReplyBody body;
    body.maxBytes = limits_.maxReplyBytes;
    // Zeroed so that it reads as empty when curl leaves no message, letting Failure fall back to
    // curl_easy_strerror.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Only these two schemes are allowed, whatever scheme the request names.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // curl keeps a pointer to the body rather than a copy, which holds because request outlives
    // curl_easy_perform below.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendToBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // Tells curl not to use signals, which it would otherwise use for timeouts during name lookup.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits_.connectSeconds);
    // Together with the next option: a transfer that moves less than 1 byte a second for
    // stallSeconds is ended.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits_.stallSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, limits_.totalSeconds);
    // The reload flag of the old client: never take the reply from a cache.
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    // Basic authentication is set only when the request has a user or a password.
    if (!request.user.empty() || !request.password.empty()) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERNAME, request.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, request.password.c_str());
    }
    if (!request.verifyCertificate) {
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
    }

    if (request.stop) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, CheckStop);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.stop));
        // The transfer-info callback is only called once progress reporting is turned on.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = curl_easy_perform(h);
    // The stop check comes first, so an abandoned post is reported as Stopped and not as some
    // other error.
    if (code == CURLE_ABORTED_BY_CALLBACK) return Failure(HttpSendFailure::Stopped, code, "");
    // A refused write makes the transfer fail with a write error, so the length check must come
    // before the generic error case to report why.
    if (body.tooLong) {
        const std::string text = "the reply is longer than " + std::to_string(body.maxBytes) + " bytes";
        return Failure(HttpSendFailure::Connection, code, text.c_str());
    }
    // These three codes are the certificate problems that a resend with verification off can get
    // past; any other code is a Connection failure.
    if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE ||
        code == CURLE_SSL_ISSUER_ERROR) {
        return Failure(HttpSendFailure::Certificate, code, errorBuffer);
    }
    if (code != CURLE_OK) return Failure(HttpSendFailure::Connection, code, errorBuffer);

    long status = 0;
    const CURLcode info = curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    HttpPostReply reply;
    // A failed status lookup gives status 0, and its curl code is kept in errorCode.
    reply.status = info == CURLE_OK ? static_cast<int>(status) : 0;
    reply.errorCode = static_cast<int>(info);
    reply.body = std::move(body.bytes);
    return reply;
}

}  // namespace platform
