/*
 * Sets a refused file aside by trying each copy name in turn, reporting the outcome in a KeptFile,
 * and builds the reason text for an unreadable file.
 */
#include "core/refused_file.h"

#include <cerrno>
#include <cstring>

#include "platform/durable_file.h"

std::string RefusedCopyName(std::string_view file, int n) {
    std::string name(file);
    name += ".bak";
    if (n > 1) name += std::to_string(n);
    return name;
}

KeptFile KeepRefusedFile(std::string_view file) {
    const std::string from(file);
    KeptFile kept;
    for (int n = 1; n <= kRefusedCopies; ++n) {
        std::string to = RefusedCopyName(file, n);
        if (platform::RenameNoReplace(from, to) == 0) {
            kept.name = std::move(to);
            return kept;
        }
        // A taken name (EEXIST) moves on to the next number, while any other error stops the
        // search with that errno.
        if (errno != EEXIST) {
            kept.error = errno;
            return kept;
        }
    }
    kept.error = EEXIST;
    return kept;
}

std::string CannotBeRead(int error) { return "cannot be read (" + std::string(std::strerror(error)) + ")"; }
