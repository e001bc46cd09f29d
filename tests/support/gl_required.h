#pragma once
// Tests on the real OpenGL device skip where no device can be had (a machine without a GL
// driver), but when ZBVN_REQUIRE_GL is set to anything but "0" (the test command sets it) they
// fail instead, so that a broken driver set-up cannot pass as green.

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

inline bool GlDeviceRequired() {
    const char* value = std::getenv("ZBVN_REQUIRE_GL");
    return value && *value && std::strcmp(value, "0") != 0;
}

// Ends the test (or its SetUp) when there is no device: a failure when one is required, else a skip.
#define ZBVN_NO_GL_DEVICE(why)                                                                 \
    do {                                                                                       \
        if (GlDeviceRequired()) GTEST_FAIL() << "no OpenGL device (ZBVN_REQUIRE_GL is set): " << why; \
        GTEST_SKIP() << why;                                                                   \
    } while (false)
