/*
 * Runs the entry room on the shared g_room object. Enter resets it, creates three font groups and
 * lists the unlocked machines; on the host it also opens the room phase. Update reads the session
 * state and the host's phase under PeerLock, then either leaves or starts the race, or else keeps
 * the menu cursor to reachable rows through LimitRoomCursor and writes the player's own choices
 * into the network player table. At the end of each step it copies every slot, plus the host's
 * course and option indices, into g_room. Every read or write of NetPlayerTable happens under
 * PeerLock, and Draw reads only the copies in g_room, so it never takes the lock.
 */
#include "screens/network/entry_room.h"

#include <algorithm>
#include <mutex>

#include "core/game_options.h"
#include "core/input.h"
#include "layouts/network_pictures.h"
#include "net/lobby_client.h"
#include "net/peer_network.h"
#include "render/draw2d.h"
#include "render/font_group.h"
#include "render/sprite_queue.h"
#include "screens/network/network_scenes.h"
#include "screens/records_screen.h"
#include "sound/music.h"
#include "sound/sound_effects.h"

namespace {

namespace art = network_pictures;
using Room = CEntryRoomScreen;

constexpr int kCourseSound = 13, kOptionSound = 36, kMachineSound = 13, kTransmissionSound = 7;
constexpr int kExitSound = 93, kReadySound = 22;
// The host's countdown starts at 1 in ConfirmStart, and Update calls StartRace once it has counted
// past 60.
constexpr int kStartDelaySteps = 60;
constexpr int kRefreshAction = 3, kShiftUpAction = 4, kShiftDownAction = 5;
constexpr int kRefreshKey = key::X;
// Value of networkWord that marks this machine as the session's host; BackToMenu sets it to 0.
constexpr int32_t kNetworkWordHost = 1;
// Machine number a fresh slot holds after Enter; the machine loops run 0..14, so no machine colour
// matches it in CopySlots, and StartRace clamps it to 14.
constexpr int kNoMachine = 15;
constexpr int kAutomatic = 1;
// Host phases written with SetNetPhase and read back through GetWord3: 1 while the room is open, 2
// once the host starts, and a read of 3 is handled as the host having entered the race.
constexpr int kRoomOpenPhase = 1, kStartPhase = 2, kRaceEnteredPhase = 3;
constexpr int kGameHost = 2, kGameGuest = 3, kRaceTypeNetwork = 3;

// Layout (640x480 units).
constexpr float kLabelX = 20, kNameX = 200, kReadyX = 12, kTagX = 412, kTransmissionX = 560;
constexpr float kCourseY = 82, kOptionY = 110, kFirstSlotY = 142, kSlotStep = 26, kStartY = 370, kExitY = 420;
// Three tag positions drawn with the fade colour for an inactive slot, in place of the machine
// tags.
constexpr float kEmptyTagX[] = {412, 434, 456};
constexpr float kSpacing = -12.0f;

// Written by Enter and Update, read by Draw, and returned by EntryRoomScreen.
Room g_room;

// Machines 1 and 6 are always given the automatic transmission by StartRace, ChangeMachine and
// ChangeTransmission.
bool ForcesAutomatic(int machine) { return machine == 1 || machine == 6; }

// Screen y of a menu row; slot rows go down from kFirstSlotY, so row 4 (slot 2) sits at 142 + 26 *
// 2 = 194.
float RowY(int row) {
    if (row == Room::kCourseRow) return kCourseY;
    if (row == Room::kOptionRow) return kOptionY;
    if (row == Room::kStartRow) return kStartY;
    if (row == Room::kExitRow) return kExitY;
    return kFirstSlotY + kSlotStep * float(row - Room::kFirstSlotRow);
}

// The host is the player who opened the session; a guest's slot is known only after the first
// enumeration, and until then it reads as slot 0 like the host's.
bool IsHost() { return SceneState().race.networkWord == kNetworkWordHost; }
// Menu row of the local slot, e.g. slot 3 is row 5.
int OwnRow() { return g_room.localSlot + Room::kFirstSlotRow; }
const CNetPlayerSlot& OwnSlot() { return g_room.slots[g_room.localSlot]; }

// True only on the step the mapped button goes down: its high bit is set now and was clear on the
// previous step. A negative or out-of-range mapping gives false.
bool ActionNewlyPressed(int action) {
    const CInputState& in = InputState();
    const int button = in.buttonMap[action];
    if (button < 0 || button >= int(std::size(in.joy.buttons))) return false;
    return (in.joy.buttons[button] & 0x80) && !(in.prevJoy.buttons[button] & 0x80);
}

// The local slot, and whether the local player has been found in the table yet.
bool FindLocalSlot(int& slot) {
    std::lock_guard lock(PeerLock());
    const CNetPlayerTable& table = NetPlayerTable();
    // The slot is clamped into the table even when the search fails, so OwnSlot can always index
    // g_room.slots; the return value then says whether that slot really holds the local player.
    slot = std::clamp(table.FindLocalSlot(), 0, CNetPlayerTable::kSlotCount - 1);
    const CNetPlayerSlot& own = table.GetSlot(slot);
    return table.localPlayerId != 0 && own.active != 0 && own.playerId == table.localPlayerId;
}

// Builds all twelve rows on the slot-bar sprite at their RowY, then swaps in the labels of the
// fixed rows; the start row shows the start label on the host and the ready label on a guest.
void InitMenu() {
    CMenuItem items[Room::kRows];
    const int bar = int(art::Sprite(art::kRoomSlotBar));
    for (int row = 0; row < Room::kRows; ++row) items[row] = {kLabelX, RowY(row), bar, -1};
    items[Room::kCourseRow].base = int(art::Sprite(art::kRoomCourseLabel));
    items[Room::kOptionRow].base = int(art::Sprite(art::kRoomRaceLabel));
    const bool host = SceneState().race.networkWord == kNetworkWordHost;
    items[Room::kStartRow].base = int(art::Sprite(host ? art::kRoomStartLabel : art::kRoomReadyLabel));
    items[Room::kExitRow].base = int(art::Sprite(art::kRoomExitLabel));
    g_room.menu.Init(Room::kRows, items);
}

// The session is closed and networkWord cleared before leaving, so IsHost reads false from here
// on.
void BackToMenu() {
    ClosePeerSession();
    SceneState().race.networkWord = 0;
    LeaveTo(kSceneMainMenu);
}

// The race takes the machine and transmission last copied from the local slot; the machine is
// clamped to 0..14 and a forcing machine gets automatic whatever the slot says.
void StartRace() {
    const CNetPlayerSlot& own = OwnSlot();
    CRaceSetup& setup = SceneState().race;
    setup.machine = std::clamp(own.machine, 0, Room::kMachines - 1);
    setup.variant = ForcesAutomatic(setup.machine) ? kAutomatic : own.transmission;
    // The course the host announced last, not the one shown at the last step: its change and its
    // start may both have arrived since.
    int hostCourse = 0;
    {
        std::lock_guard lock(PeerLock());
        hostCourse = NetPlayerTable().GetWord1();
    }
    // A host word of 1 picks kRoomCourses[1], course 9; a word outside 0..8 is clamped to the
    // first or last entry.
    const int courseIndex = std::clamp(hostCourse, 0, int(kRoomCourses.size()) - 1);
    setup.course = kRoomCourses[size_t(courseIndex)];
    // Only the host writes the start phase here; a guest follows it through the phase it reads in
    // Update.
    if (IsHost()) {
        setup.gameMode = kGameHost;
        std::lock_guard lock(PeerLock());
        NetPlayerTable().SetNetPhase(kStartPhase);
    } else {
        setup.gameMode = kGameGuest;
    }
    setup.raceType = kRaceTypeNetwork;
    LeaveTo(kSceneRace);
}

// A guest only toggles its ready flag, from the value its copied slot showed last step. The host
// starts the countdown only when every copied slot has a player id and each active slot from 1 up
// is ready.
void ConfirmStart() {
    const Room& r = g_room;
    if (!IsHost()) {
        PlaySoundEffect(kReadySound);
        std::lock_guard lock(PeerLock());
        NetPlayerTable().SetRuleFlagB(OwnSlot().ready ? 0 : 1);
        return;
    }
    // A player left and the slots were not enumerated again: the list is not to be trusted.
    for (const CNetPlayerSlot& slot : r.slots)
        if (slot.playerId == 0) return;
    for (int i = 1; i < CNetPlayerTable::kSlotCount; ++i)
        if (r.slots[i].active && !r.slots[i].ready) return;
    if (SceneState().race.networkWord != kNetworkWordHost) return;
    PlaySoundEffect(kReadySound);
    // Update counts this up once a step from here and calls StartRace once it passes
    // kStartDelaySteps.
    g_room.countdown = 1;
    std::lock_guard lock(PeerLock());
    NetPlayerTable().SetNetPhase(kStartPhase);
}

// Host only: Right or Left steps the cursor through the nine offered courses and writes the index,
// not the course number; FollowHostChoices reads it back on every machine as GetWord1.
void ChangeCourse() {
    if (!IsHost()) return;
    const int step = MenuRightPressed() ? 1 : MenuLeftPressed() ? -1 : 0;
    if (step == 0) return;
    g_room.courseCursor = WrapIndex(g_room.courseCursor + step, int(kRoomCourses.size()));
    PlaySoundEffect(kCourseSound);
    std::lock_guard lock(PeerLock());
    NetPlayerTable().SetRuleFieldC(g_room.courseCursor);
}

// Like ChangeCourse, over the six options; the index comes back as GetWord2.
void ChangeOption() {
    if (!IsHost()) return;
    const int step = MenuRightPressed() ? 1 : MenuLeftPressed() ? -1 : 0;
    if (step == 0) return;
    g_room.optionCursor = WrapIndex(g_room.optionCursor + step, Room::kOptions);
    PlaySoundEffect(kOptionSound);
    std::lock_guard lock(PeerLock());
    NetPlayerTable().SetRuleFieldD(g_room.optionCursor);
}

// Steps through the unlocked list only: with machines {0, 3, 7} and own machine 3 at index 1,
// Right gives index 2 and writes machine 7.
void ChangeMachine() {
    Room& r = g_room;
    const int step = MenuRightPressed() ? 1 : MenuLeftPressed() ? -1 : 0;
    if (step == 0 || r.machineCount < 1) return;
    int at = r.localSlot;  // a machine not in the list counts from the slot's place
    for (int i = 0; i < r.machineCount; ++i)
        if (r.machines[i] == OwnSlot().machine) at = i;
    const int machine = r.machines[WrapIndex(at + step, r.machineCount)];
    std::lock_guard lock(PeerLock());
    NetPlayerTable().SetRuleField(machine);
    PlaySoundEffect(kMachineSound);
    // A machine that forces the automatic transmission writes that transmission in the same step,
    // under the same lock.
    if (ForcesAutomatic(machine)) NetPlayerTable().SetRuleFlagA(kAutomatic);
}

// Up, Down, either shift action, or confirming on the own row all toggle the value (0 becomes 1, 1
// becomes 0). The sound plays only when the written value differs from the copy, so a forced
// automatic stays silent.
void ChangeTransmission(bool confirmed) {
    const bool up = MenuDownPressed() || ActionNewlyPressed(kShiftUpAction) || confirmed;
    const bool down = MenuUpPressed() || ActionNewlyPressed(kShiftDownAction);
    if (!up && !down) return;
    const CNetPlayerSlot& own = OwnSlot();
    // Both directions wrap within the two values.
    const int value = ForcesAutomatic(own.machine) ? kAutomatic : 1 - std::clamp(own.transmission, 0, 1);
    std::lock_guard lock(PeerLock());
    NetPlayerTable().SetRuleFlagA(value);
    if (value != own.transmission) PlaySoundEffect(kTransmissionSound);
}

// Snapshots all slots under the lock, then works on the copy. Inactive slots are blanked to an
// empty name, machine 0 and automatic. For each slot, the chosen machine's and transmission's
// colours step by 16 and every other by -24.
void CopySlots() {
    Room& r = g_room;
    {
        std::lock_guard lock(PeerLock());
        const CNetPlayerTable& table = NetPlayerTable();
        for (int i = 0; i < CNetPlayerTable::kSlotCount; ++i) r.slots[i] = table.GetSlot(i);
    }
    for (int i = 0; i < CNetPlayerTable::kSlotCount; ++i) {
        CNetPlayerSlot& slot = r.slots[i];
        if (!slot.active) {
            slot.name[0] = '\0';
            slot.machine = 0;
            slot.transmission = kAutomatic;
        }
        for (int m = 0; m < Room::kMachines; ++m) StepFade(r.machineColours[i][m], m == slot.machine ? 16 : -24);
        for (int t = 0; t < 2; ++t) StepFade(r.transmissionColours[i][t], t == slot.transmission ? 16 : -24);
    }
}

// Runs on the host as well, so every machine shows the values as the table holds them. The course
// index is mapped to its course number before stepping colours: index 0 steps courseColours[4] by
// 16.
void FollowHostChoices() {
    Room& r = g_room;
    {
        std::lock_guard lock(PeerLock());
        r.courseCursor = NetPlayerTable().GetWord1();
        r.optionCursor = NetPlayerTable().GetWord2();
    }
    const int course = kRoomCourses[size_t(std::clamp(r.courseCursor, 0, int(kRoomCourses.size()) - 1))];
    for (int c = 0; c < Room::kCourses; ++c) StepFade(r.courseColours[c], c == course ? 16 : -24);
    for (int o = 0; o < Room::kOptions; ++o) StepFade(r.optionColours[o], o == r.optionCursor ? 16 : -24);
}

// Centres the text on the point in whichever font group is currently selected.
void PrintAt(CFontGroupSet& fonts, float x, float y, const char* text) {
    fonts.SetPosCentred(x, y);
    fonts.PrintString(text);
}

}  // namespace

// Host with own row 2: moving down onto row 3 jumps to the start row 10, and moving up from 10
// onto 9 jumps back to 2, so other players' rows are skipped. Guest with own row 4: row 3 gives
// the exit row 11, row 5 the start row 10, and rows 9 and 0 give row 4.
int LimitRoomCursor(int row, bool host, int ownRow) {
    if (host) {
        if (row == Room::kFirstSlotRow + 1 && ownRow != row) return Room::kStartRow;
        if (row == Room::kStartRow - 1 && ownRow != row) return Room::kFirstSlotRow;
        return row;
    }
    if (row == ownRow || row == Room::kExitRow) return row;
    if (row == Room::kCourseRow) return ownRow;
    if (row == ownRow - 1) return Room::kExitRow;
    if (row == ownRow + 1) return Room::kStartRow;
    if (row == Room::kStartRow - 1) return ownRow;
    return row;
}

CEntryRoomScreen& EntryRoomScreen() { return g_room; }

void CEntryRoomBScene::Enter() {
    Room& r = g_room;
    PlayMusic(kNetRoomMusic, 0, kMusicSilentMb);
    r.chosenRow = -1;
    r.fade = kClearWhite;
    r.courseCursor = r.optionCursor = 0;
    r.cursorPlaced = 0;
    r.sawRoomOpen = 0;
    std::fill(std::begin(r.courseColours), std::end(r.courseColours), kClearWhite);
    std::fill(std::begin(r.optionColours), std::end(r.optionColours), kClearWhite);
    for (auto& colours : r.machineColours) std::fill(std::begin(colours), std::end(colours), kClearWhite);
    for (auto& colours : r.transmissionColours) std::fill(std::begin(colours), std::end(colours), kClearWhite);

    CFontGroupSet& fonts = MainFontGroups();
    for (int32_t& group : r.fontGroups) {
        // Each group is created and reset at once; Draw prints names with group 0 and course names
        // with group 2.
        group = fonts.CreateGroup(0, 256, 32);
        if (fonts.Select(group) == 1) fonts.ResetAttributes();
    }
    r.machineCount = 0;
    // Lists the unlocked machine numbers in ascending order for ChangeMachine to step through.
    for (int m = 0; m < Room::kMachines; ++m)
        if (GameOptions().IsUnlocked(m)) r.machines[r.machineCount++] = m;
    // Every slot starts empty, with kNoMachine and automatic, until CopySlots reads the table in
    // Update.
    for (CNetPlayerSlot& slot : r.slots) {
        slot = CNetPlayerSlot{};
        slot.machine = kNoMachine;
        slot.transmission = kAutomatic;
    }
    r.countdown = 0;
    r.endLobby = 1;
    InitMenu();
    SceneState().phase = kPhaseUpdate;
    // The search's result is ignored here; Update places the cursor once the search succeeds.
    FindLocalSlot(r.localSlot);
    // Guests that see this phase with their cursor placed set sawRoomOpen.
    if (SceneState().race.networkWord == kNetworkWordHost) {
        std::lock_guard lock(PeerLock());
        NetPlayerTable().SetNetPhase(kRoomOpenPhase);
    }
}

void CEntryRoomBScene::Update() {
    Room& r = g_room;
    // The cursor goes to the player's own row once the session has told which row that is: a
    // guest learns it only from the first enumeration after joining.
    if (FindLocalSlot(r.localSlot) && !r.cursorPlaced) {
        r.menu.SetCursor(OwnRow());
        r.cursorPlaced = 1;
    }
    // While a session exists, the refresh key or action asks for a new player enumeration, and the
    // status block is sent every step.
    if (CPeerNetwork* peer = CurrentPeerSession()) {
        if (KeyNewlyPressed(kRefreshKey) || ActionNewlyPressed(kRefreshAction)) peer->EnumeratePlayers();
        peer->SendState();
    }
    bool active = false;
    int hostPhase = 0;
    {
        std::lock_guard lock(PeerLock());
        active = NetPlayerTable().IsSessionActive();
        hostPhase = NetPlayerTable().GetWord3();
    }
    // A session that is no longer active sends this machine back to the main menu before anything
    // else runs.
    if (!active) {
        BackToMenu();
        return;
    }
    if (hostPhase > kStartPhase) {
        // The host has gone into the race. A player who was in the room before that follows it
        // while the host still waits for everyone: the few status blocks that carried the start
        // may all have arrived between two of this machine's steps. A newcomer goes back.
        if (r.sawRoomOpen && hostPhase == kRaceEnteredPhase && r.cursorPlaced) StartRace();
        else BackToMenu();
        return;
    }
    // Only a player whose cursor has been placed counts as having seen the room open.
    if (hostPhase >= kRoomOpenPhase && r.cursorPlaced) r.sawRoomOpen = 1;
    if (r.countdown > 0 && ++r.countdown > kStartDelaySteps) {
        StartRace();
        return;
    }

    // The chosen row, or a negative value when nothing was chosen this step; the fade steps only
    // on such steps.
    r.chosenRow = r.menu.Update();
    if (r.chosenRow == Room::kExitRow) {
        PlaySoundEffect(kExitSound);
        BackToMenu();
        return;
    }
    if (r.chosenRow == Room::kStartRow) ConfirmStart();
    if (r.chosenRow < 0) StepFade(r.fade, 8);

    // The cursor is pulled back into reach before the handlers run, so only the host's course and
    // option rows and the own row change anything.
    const int row = LimitRoomCursor(r.menu.cursor, IsHost(), OwnRow());
    r.menu.cursor = row;
    if (row == Room::kCourseRow) ChangeCourse();
    else if (row == Room::kOptionRow) ChangeOption();
    else if (row == OwnRow()) {
        ChangeMachine();
        ChangeTransmission(r.chosenRow == row);
    }

    // Copies are taken after this machine's own writes, so Draw shows the table as it reads after
    // them.
    CopySlots();
    FollowHostChoices();
    // Any machine that reads the start phase while it has a session and a positive networkWord
    // enters the race here.
    if (CurrentPeerSession() && SceneState().race.networkWord > 0 && hostPhase == kStartPhase) StartRace();
}

// The lobby client is ended while endLobby is set; the music keeps playing only when the next
// screen is the main menu.
void CEntryRoomBScene::Leave() {
    Room& r = g_room;
    if (r.endLobby) EndLobbyClient();
    if (SceneState().next != kSceneMainMenu) StopMusic();
    CFontGroupSet& fonts = MainFontGroups();
    // Each created group is reset and released, then every entry is set to -1.
    for (int32_t& group : r.fontGroups) {
        if (group >= 0) {
            if (fonts.Select(group) == 1) fonts.ResetAttributes();
            fonts.ReleaseGroup(group);
        }
        group = -1;
    }
}

void CEntryRoomBScene::Draw() {
    const Room& r = g_room;
    CFontGroupSet& fonts = MainFontGroups();
    for (int32_t group : r.fontGroups)
        if (fonts.Select(group) == 1) fonts.ResetAttributes();
    DrawNetworkBackdrop(r.fade);
    r.menu.Draw();

    // The chosen course's name fades in over the last one.
    if (fonts.Select(r.fontGroups[2]) == 1) {
        fonts.SetSpacing(kSpacing);
        for (int c = 0; c < Room::kCourses; ++c) {
            // Names whose colour has a top byte of at most 0x20 are skipped; the rest all print at
            // the same spot, so a fading name and the chosen one overlap.
            if ((r.courseColours[c] >> 24) <= 0x20) continue;
            fonts.SetColour(r.courseColours[c]);
            PrintAt(fonts, kNameX, kCourseY, CourseDisplayName(c));
        }
    }
    for (int o = 0; o < Room::kOptions; ++o)
        QueueSpriteCentered(art::Sprite(art::kRaceOptions + o), kNameX, kOptionY, 1, 1, 0, 0, 0, r.optionColours[o]);

    // Names, ready marks and transmissions print only when group 0 can be selected; tags are
    // queued as sprites either way.
    const bool names = fonts.Select(r.fontGroups[0]) == 1;
    if (names) {
        fonts.SetSpacing(kSpacing);
        fonts.SetColour(r.fade);
    }
    for (int i = 0; i < CNetPlayerTable::kSlotCount; ++i) {
        const CNetPlayerSlot& slot = r.slots[i];
        const float y = kFirstSlotY + kSlotStep * float(i);
        if (names) {
            // Inactive rows show dashes; a ready slot gets "OK" left of its name, and the
            // transmission reads MT for 0 and AT for anything else.
            PrintAt(fonts, kNameX, y, slot.active ? slot.name : "---");
            if (slot.active && slot.ready) PrintAt(fonts, kReadyX, y, "OK");
            PrintAt(fonts, kTransmissionX, y, !slot.active ? "--" : slot.transmission == 0 ? "MT" : "AT");
        }
        if (slot.active) {
            for (int m = 0; m < Room::kMachines; ++m)
                QueueSpriteCentered(art::Sprite(art::kMachineTags + m), kTagX, y, 1, 1, 0, 0, 0, r.machineColours[i][m]);
        } else {
            for (float x : kEmptyTagX) QueueSpriteCentered(art::Sprite(art::kEmptyTag), x, y, 1, 1, 0, 0, 0, r.fade);
        }
    }
}
