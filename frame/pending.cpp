#include "frame/pending.h"

// Stand-ins for systems not built yet: see pending.h.

void ResetCamera() {}
void ApplyCameraTransforms() {}
void UpdateCamera() {}

bool CreateChatInput() { return true; }
void DestroyChatInput() {}
