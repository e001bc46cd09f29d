/*
 * Blocks SIGINT and SIGTERM in the calling thread, whose mask new threads inherit, then takes them
 * synchronously through sigwait.
 */
#include "platform/stop_signal.h"

#include <csignal>
#include <pthread.h>

namespace platform {

namespace {
sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}
}  // namespace

void BlockStopSignals() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int WaitForStopSignal() {
    const sigset_t set = StopSignals();
    int signal = 0;
    // Retries until sigwait succeeds and stores the signal.
    while (sigwait(&set, &signal) != 0) {
    }
    return signal;
}

}  // namespace platform
