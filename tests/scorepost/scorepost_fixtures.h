#pragma once
// Shared pieces of the ranking tool's tests: record text, and a scripted HTTP client and prompt.

#include <deque>
#include <string>
#include <vector>

#include "platform/http_client.h"

// n symbols of the record alphabet, as the game writes them.
inline std::string RecordSymbols(size_t n) {
    constexpr std::string_view kAlphabet = "q7hw3ncxbfmr0ukvt8ja2pgdzs5ilye6";
    std::string text;
    for (size_t i = 0; i < n; ++i) text += kAlphabet[(i * 7 + 3) % kAlphabet.size()];
    return text;
}

// Answers each post with the next scripted reply (the last one repeats) and records the posts.
class ScriptedHttpClient final : public platform::HttpClient {
public:
    explicit ScriptedHttpClient(std::deque<platform::HttpPostReply> replies) : replies_(std::move(replies)) {}

    platform::HttpPostReply Post(const platform::HttpPostRequest& request) override {
        posts.push_back(request);
        platform::HttpPostReply reply = replies_.front();
        if (replies_.size() > 1) replies_.pop_front();
        return reply;
    }

    std::vector<platform::HttpPostRequest> posts;

private:
    std::deque<platform::HttpPostReply> replies_;
};

inline platform::HttpPostReply OkReply(std::string body) {
    platform::HttpPostReply reply;
    reply.status = 200;
    reply.body = std::move(body);
    return reply;
}

// Resolves the first `accepts` problems (accepting the certificate, giving credentials), then
// cancels; records what it was asked.
class ScriptedPrompt final : public platform::HttpSendPrompt {
public:
    explicit ScriptedPrompt(int accepts, std::string user = {}, std::string password = {})
        : accepts_(accepts), user_(std::move(user)), password_(std::move(password)) {}

    bool Resolve(platform::HttpSendProblem problem, const std::string&,
                 platform::HttpPostRequest& request) override {
        asked.push_back(problem);
        if (accepts_-- <= 0) return false;
        if (problem == platform::HttpSendProblem::Certificate) request.verifyCertificate = false;
        if (problem == platform::HttpSendProblem::PasswordRequired) {
            request.user = user_;
            request.password = password_;
        }
        return true;
    }

    std::vector<platform::HttpSendProblem> asked;

private:
    int accepts_;
    std::string user_;
    std::string password_;
};
