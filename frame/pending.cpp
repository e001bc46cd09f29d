#include "frame/pending.h"

// Stand-ins for systems not built yet: see pending.h.

