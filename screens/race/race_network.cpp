/*
 * Keeps the installed race network, and a null install falls back to the static no-session
 * instance.
 */
#include "screens/race/race_network.h"

namespace {
CRaceNetwork g_noNetwork;
CRaceNetwork* g_network = &g_noNetwork;
}  // namespace

CRaceNetwork& RaceNetwork() { return *g_network; }
void SetRaceNetwork(CRaceNetwork* network) { g_network = network ? network : &g_noNetwork; }
