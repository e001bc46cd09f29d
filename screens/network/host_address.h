#pragma once
// The host-address entry (screen 30): the IPv4 address of a host as twelve digit wheels, three an
// octet, kept in the options between runs. Left and Right move along the digits to "JOIN RACE"
// and "EXIT"; Up and Down turn the digit under the cursor. "JOIN RACE" stores the address and
// goes to the connect screen (32); "EXIT" returns to the network menu (28).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screens/menu_widgets.h"

using AddressDigits = std::array<int32_t, 12>;  // digit 3k..3k+2: hundreds, tens, ones of octet k

// The digits of a dotted address: only text of exactly four parts between dots counts, each part
// read as its leading number and clamped to 0-255; anything else gives all zeros.
AddressDigits ParseHostAddress(std::string_view text);
// "%d.%d.%d.%d" of the four octets.
std::string FormatHostAddress(const AddressDigits& digits);
// Turns digit i one up (direction 1) or down (-1), wrapping within what the octet allows, then
// cuts the octet's lower digits so that it stays at most 255. True when the digit turned.
bool StepAddressDigit(AddressDigits& digits, int i, int direction);

struct CHostAddressScreen {
    static constexpr int kJoinRow = 12, kExitRow = 13;
    AddressDigits digits{};
    int32_t chosenRow = -1;
    uint32_t fade = 0x00F0F0F0;
    int32_t fontGroup = -1;
    COptionListB rows{0};
};

struct CHostAddressBScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

// The screen's object (for tests).
CHostAddressScreen& HostAddressScreen();
