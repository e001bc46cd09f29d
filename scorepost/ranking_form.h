#pragma once
// The form body posted to the ranking page (application/x-www-form-urlencoded).

#include <string>
#include <string_view>

inline constexpr std::string_view kRankingFormContentType = "application/x-www-form-urlencoded";

// Form-encodes bytes: letters, digits and "*-._" stay, a blank becomes "+", every other byte
// becomes "%XX" (upper-case hex). Texts are passed as the bytes the page expects (code page 932).
std::string FormEncode(std::string_view bytes);

// "sbm=OK&guid=..&name=..&ranking=.." and "&comment=.." when the comment is not empty, every
// value form-encoded, so that no value can end its field or add one.
std::string BuildRankingFormBody(std::string_view guid, std::string_view name,
                                 std::string_view ranking, std::string_view comment);
