#pragma once
// The pictures of the network screens: which entry of the menu texture group holds what. They
// follow the other front-end pictures in group 1; the content builder paints them from this header
// and the screens draw them by the same numbers. Constants only.

#include <array>
#include <cstdint>
#include <string_view>

#include "layouts/front_end_pictures.h"
#include "render/texture_archive.h"

namespace network_pictures {

constexpr int kGroup = menu_art::kMenuGroup;

// The backdrop of the address entry, host, connect and entry room screens: one 640 x 480 picture
// in four pieces, the top band (512 x 85, 128 x 85) and the rest (512 x 395, 128 x 395).
constexpr int kBackdrop = front_end_pictures::kEntriesEnd;
constexpr int kBackdropTopHeight = 85;
// The lobby's picture: 512 x 480 and 128 x 480.
constexpr int kLobbyBackdrop = kBackdrop + 4;
// Messages of the host and connect screens, 320 x 48, drawn with their top left at (200, 200).
constexpr int kHostingMessage = kLobbyBackdrop + 2;
constexpr int kConnectingMessage = kHostingMessage + 1;
constexpr int kHostFailedMessage = kHostingMessage + 2;
constexpr int kConnectFailedMessage = kHostingMessage + 3;
constexpr int kMessageWidth = 320, kMessageHeight = 48;
// The entry room's six race options (laps), 160 x 24.
constexpr int kRaceOptions = kHostingMessage + 4;
inline constexpr std::array<std::string_view, 6> kRaceOptionTexts = {"3 LAPS",  "5 LAPS",  "8 LAPS",
                                                                     "12 LAPS", "16 LAPS", "32 LAPS"};
// The entry room's machine tags, one a machine, 144 x 24, and the tag of an empty slot (24 x 24).
constexpr int kMachineTags = kRaceOptions + 6;
constexpr int kEmptyTag = kMachineTags + 15;
constexpr int kTagWidth = 144, kTagHeight = 24;
// The entry room's menu: row labels (112 x 24) and the bar under a slot's row (600 x 24).
constexpr int kRoomLabels = kEmptyTag + 1;
inline constexpr std::array<std::string_view, 5> kRoomLabelTexts = {"COURSE", "RACE", "START", "READY", "EXIT"};
constexpr int kRoomCourseLabel = kRoomLabels, kRoomRaceLabel = kRoomLabels + 1, kRoomStartLabel = kRoomLabels + 2,
              kRoomReadyLabel = kRoomLabels + 3, kRoomExitLabel = kRoomLabels + 4;
constexpr int kRoomSlotBar = kRoomLabels + 5;
constexpr int kLabelWidth = 112, kLabelHeight = 24, kSlotBarWidth = 600;

constexpr int kEntriesEnd = kRoomSlotBar + 1;

constexpr uint32_t Sprite(int entry) { return MakeTextureHandle(kGroup, entry); }

// Piece 0-3 of the backdrop: top left, top right, lower left, lower right.
constexpr uint32_t BackdropPiece(int piece) { return Sprite(kBackdrop + piece); }

}  // namespace network_pictures
