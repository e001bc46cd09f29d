#pragma once
// Posting the form to the ranking page and reading the result and message out of the reply.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/http_client.h"

struct SubmitResult {
    bool succeeded = false;
    std::string message = "no message";  // bytes as the page sent them
};

namespace request {

// A failed submission; what() is the text to show the player (UTF-8).
class CExeption : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace request

// Reads the markers of a reply, line by line (a carriage return ending a line is dropped):
// a line holding "<!-- result:" gives the word after it up to " -->" (or the line's end), and
// the word "succeeded" marks success, never undone by a later line; otherwise a line holding
// "<!-- msg begin -->" gives the message up to "<!-- msg end -->" (or the line's end), a later
// one replacing it.
void ReadReplyMarkers(std::string_view reply, SubmitResult& result);

// Posts body to url, with basic authentication when user or password is not empty. A refused
// certificate or a 401 asks the prompt, and the post is sent again for as long as the player
// resolves it; a cancel ends with that failure. A 2xx reply is read for its markers; anything
// else throws request::CExeption with the text for the player:
//   "不正なURLが指定されています\n<url>"            the url does not parse
//   "接続に失敗しました\n<the platform's text>"      no reply
//   "ステータスコードを取得できませんでした(<code>)"  a reply without a readable status
//   "接続に失敗しました(<status>)"                   a status outside 200-299, redirects included
SubmitResult PostRankingRecord(platform::HttpClient& http, platform::HttpSendPrompt& prompt,
                               std::string_view url, std::string_view user,
                               std::string_view password, std::string_view body);
