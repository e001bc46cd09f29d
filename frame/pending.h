#pragma once
// Operations of systems that are not built yet. Each is an honest no-op that reports success, so
// the start-up road, the main loop and the shutdown already run in their final order. When a
// system is built, its declarations move to its own header and its stand-ins leave pending.cpp.

// Chat input.
bool CreateChatInput();
void DestroyChatInput();
