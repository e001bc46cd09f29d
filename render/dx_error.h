#pragma once
// The error the graphics start-up throws when the adapter fails to answer: where it was raised,
// the adapter's result code and a formatted message.

#include <cstdint>
#include <exception>
#include <string>

class CDXError : public std::exception {
public:
    // The message is formatted printf-style and cut to 1,023 characters.
    CDXError(const char* file, int32_t line, int32_t hresult, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    const char* File() const { return file_; }
    int32_t Line() const { return line_; }
    int32_t Result() const { return hresult_; }
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    const char* file_;
    int32_t line_;
    int32_t hresult_;
    std::string message_;
};
