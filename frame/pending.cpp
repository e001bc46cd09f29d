#include "frame/pending.h"

// Stand-ins for systems not built yet: see pending.h.

bool CreateChatInput() { return true; }
void DestroyChatInput() {}
