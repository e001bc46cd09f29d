/*
 * Keeps the installed hooks, or a static no-op object when none is installed.
 */
#include "race/race_hooks.h"

namespace {
CRaceHooks g_noHooks;
CRaceHooks* g_hooks = &g_noHooks;
}  // namespace

CRaceHooks& RaceHooks() { return *g_hooks; }

void SetRaceHooks(CRaceHooks* hooks) { g_hooks = hooks ? hooks : &g_noHooks; }
