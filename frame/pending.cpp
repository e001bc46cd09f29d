#include "frame/pending.h"

// Stand-ins for systems not built yet: see pending.h.

void ResetNetPlayerTable() {}
void ClosePeerSession() {}
bool CreateChatInput() { return true; }
void DestroyChatInput() {}
