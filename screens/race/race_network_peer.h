#pragma once
// The race's network over the network player table and the current peer session. Every read of
// the table takes the peer lock (the session's thread writes it); the local status block is
// written on the main thread only.

#include <memory>

class CRaceNetwork;
class CNetPlayerTable;

// The game's network, over NetPlayerTable() and the current peer session.
CRaceNetwork& PeerRaceNetwork();
// The same over another table (tests); it never sees a peer session.
std::unique_ptr<CRaceNetwork> MakePeerRaceNetwork(CNetPlayerTable& table);
