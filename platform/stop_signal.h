#pragma once
// Interrupt and terminate requests for a program that serves until it is told to stop.

namespace platform {

// Holds back SIGINT and SIGTERM from every thread started after this call, so that only
// WaitForStopSignal receives them. Call it first in main.
void BlockStopSignals();
// Waits until SIGINT or SIGTERM arrives; returns the signal's number.
int WaitForStopSignal();

}  // namespace platform
