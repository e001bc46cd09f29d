/*
 * Builds a CDXError from its raise site and result code, formatting the message into a fixed
 * buffer; a failed or empty format leaves the message empty.
 */
#include "render/dx_error.h"

#include <cstdarg>
#include <cstdio>

CDXError::CDXError(const char* file, int32_t line, int32_t hresult, const char* format, ...)
    : file_(file), line_(line), hresult_(hresult) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written > 0) message_ = buffer;
}
