/*
 * Runs the network lobby as a state machine held in g_lobby. Enter creates the lobby client and
 * resets the screen. Each Update polls the client's session into local copies, calls the step
 * function of the current state (menu, create, entry, chat, help, leaving or error), and resets
 * the per-state counters whenever the state changed, so each step function sees stepCounter 0 on
 * its first step. A create or enter request goes out once and is then watched through the
 * session's hosted-race or entry result until it succeeds, is refused or passes kRequestSteps.
 * Draw reads only the copies and opens two panels and a chat box by their stored fractions; Leave
 * ends the client unless keepClient is still set, as it is after a successful create or entry.
 */
#include "screens/network/lobby_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/game_options.h"
#include "core/input.h"
#include "core/network_config.h"
#include "layouts/menu_art.h"
#include "layouts/network_pictures.h"
#include "net/lobby_client.h"
#include "platform/text.h"
#include "render/draw2d.h"
#include "render/font_group.h"
#include "render/sprite_queue.h"
#include "render/text_list.h"
#include "render/texture_archive.h"
#include "screens/chat_input.h"
#include "screens/ime_window.h"
#include "screens/network/network_scenes.h"
#include "screens/text_field.h"
#include "sound/music.h"
#include "sound/sound_effects.h"

namespace {

namespace art = network_pictures;
using Lobby = CLobbyScreen;

constexpr int kConfirmSound = 20, kExitSound = 93, kMoveSound = 107;
// Steps a create or enter request may wait for an answer before it fails with a time-out.
constexpr int kRequestSteps = 1800;
// StepLeaving leaves on the 16th step of the leaving state.
constexpr int kLeaveSteps = 16;
// Steps an error stays on screen before StepError moves on.
constexpr int kErrorSteps = 240;
// The chat box opens over 8 steps before the input is activated, and closes over 3.
constexpr int kChatOpenSteps = 8, kChatCloseSteps = 3;
// Stick deflection beyond which the stick counts as held up or down.
constexpr int kStickThreshold = 500;
// Held-key repeat: the list moves on the first held step, then on held step 25 and every 8th step
// after; the page keys move 6 rows.
constexpr int kRepeatStart = 25, kRepeatEvery = 8, kPageRows = 6;
constexpr int kKeyPageUp = 0xC9, kKeyPageDown = 0xD1;
constexpr uint32_t kHighlight = 0x80FFFFFF;
constexpr int kShownChatLines = 20;
// On the players page: six names a line, sixteen lines, each name padded to at least 13
// characters.
constexpr int kPlayersPerLine = 6, kPlayerLines = 16, kPlayerNameWidth = 13;

// The row order matches kMenuTexts and the state table in StepMenu.
enum MenuRow { kRowCreate, kRowEntry, kRowChat, kRowHelp, kRowExit };
constexpr const char* kMenuTexts[] = {"CREATE", "ENTRY", "CHAT", "HELP", "EXIT"};

// Layout (640x480 units).
constexpr float kMenuX = 36, kMenuY = 84, kMenuStep = 26;
constexpr float kMenuSpacing = -12.0f;
struct Box {
    float x, y, w, h;
};
constexpr Box kPanelA{170, 84, 456, 332};   // the text panel: chat, help, messages
constexpr Box kPanelB{16, 218, 146, 260};   // the race list
constexpr Box kChatBox{170, 428, 456, 24};  // the line being typed
constexpr float kTextInset = 8;
// A 32x32 texture that DrawQuad stretches over any box.
constexpr uint32_t kWhiteSquare = MakeTextureHandle(0, 36);  // 32x32
constexpr float kWhiteSquareSize = 32;
constexpr uint32_t kArrowDown = MakeTextureHandle(menu_art::kMenuGroup, menu_art::kBackdrop + 5);
constexpr uint32_t kArrowUp = MakeTextureHandle(menu_art::kMenuGroup, menu_art::kBackdrop + 6);

// The help page, as the player reads it (converted to code page 932 when first drawn).
constexpr const char* kHelpLines[] = {
    "   HELP",
    "             *THIS DOCUMENT IS JAPANESE ONLY.",
    "   ■ 操作説明 ■",
    "  左メニューの各項目をパッド或いはキーボードの上下で選択、パッドの",
    "  決定ボタン／エンターキーで選択します。各項目の操作方法は以下の通りです。",
    "[CREATE] レースを作成します。レース作成が完了するとレースエントリーに",
    "         移り、他のプレイヤーの参加を待ちます。",
    "[ENTRY]  他のプレイヤーの作成したレースに参加します。レースを選択し、",
    "         決定するとそのゲームのレースエントリー画面に移ります。",
    "         ※[ENTRY]を選択していない時、レース選択の先頭に現在ロビーにいる",
    "           プレイヤーの人数が表示されます。",
    "[CHAT]   チャット入力モードです。IMEが使用可能ですがファンクションキー等",
    "         に割り当てられているIMEの特殊機能は使わないで下さい。特に",
    "         IME固有のウィンドウを開く操作を行うと、ゲームが操作不能になる",
    "         場合があります。",
    "         また、チャットを終了するときはパッドの決定ボタン",
    "         かTabキー、ESCキーを押してください。",
    "[HELP]   この画面です。",
    "[EXIT]   ロビーを終了します。",
};

// Written by the step functions, read by Draw, and returned by LobbyScreen.
Lobby g_lobby;

bool HeldKey(const uint8_t (&keys)[256], int code) { return (keys[code] & 0x80) != 0; }

// True on every step the key or stick stays down, not only the first; StepRaceSelection does its
// own repeat.
bool UpHeld() {
    const CInputState& in = InputState();
    return HeldKey(in.keys, key::Up) || in.joy.y < -kStickThreshold;
}
bool DownHeld() {
    const CInputState& in = InputState();
    return HeldKey(in.keys, key::Down) || in.joy.y > kStickThreshold;
}

// Index of the race with that id, or -1 when no race has it.
int FindRace(std::span<const CLobbyRace> races, int32_t id) {
    for (size_t i = 0; i < races.size(); ++i)
        if (races[i].id == id) return int(i);
    return -1;
}

void SetState(int32_t state) { g_lobby.state = state; }

// The state change resets the step counter, so the error is shown for kErrorSteps from this point.
void Fail(int code) {
    g_lobby.error = code;
    SetState(Lobby::kError);
}

// Copies what the lobby state holds now; nullptr once the connection has ended.
CLobbySession* Poll() {
    Lobby& l = g_lobby;
    CLobbyClient* client = CurrentLobbyClient().get();
    // A vanished client is reported once; an error already showing is not replaced.
    if (!client) {
        if (l.state != Lobby::kError) Fail(kLobbyErrorConnection);
        return nullptr;
    }
    // Returns without touching the state, so the connecting state waits here until the client is
    // ready.
    if (!client->IsReady()) return nullptr;
    // The first ready step moves the screen from connecting to the menu.
    if (l.state == Lobby::kConnecting) SetState(Lobby::kMenu);
    CLobbySession* session = client->GetSession();
    if (!session) {
        if (l.state != Lobby::kError) Fail(LobbyErrorForStatus(client->GetLastStatus()));
        return nullptr;
    }
    l.ownId = session->GetOwnId();
    l.hostedRace = session->GetHostedRace();
    l.entryResult = session->GetEntryResult();
    // The lists are copied only when they have changed: a step copies nothing most of the time.
    const CLobbyRevisions revisions = session->GetRevisions();
    // The first poll after Enter or Leave copies all three lists, whatever their revisions.
    const bool all = !l.listsShown;
    if (all || revisions.chat != l.shownRevisions.chat) l.chat = session->GetChatLines(Lobby::kChatLinesKept);
    if (all || revisions.races != l.shownRevisions.races) l.races = session->GetRaces();
    if (all || revisions.players != l.shownRevisions.players) l.players = session->GetPlayers();
    l.shownRevisions = revisions;
    l.listsShown = true;
    return session;
}

// A request unanswered for 1800 steps since it went out has timed out.
bool RequestTimedOut() { return g_lobby.stepCounter - g_lobby.requestStep > kRequestSteps; }

// requestCounter marks a request as sent and requestStep records its step; the next state change
// clears both.
void MarkRequestSent() {
    g_lobby.requestCounter = 1;
    g_lobby.requestStep = g_lobby.stepCounter;
}

// Sends the create request on the state's first step, then waits. A hosted race id of 0 or more
// goes to the host screen, a value below kLobbyNone is a refusal, and anything else keeps waiting
// until the request times out.
void StepCreate(CLobbySession* session) {
    Lobby& l = g_lobby;
    if (l.stepCounter == 0) {
        if (!session) return Fail(kLobbyErrorUnknown);
        PlaySoundEffect(kConfirmSound);
        CurrentLobbyClient()->SendCreateRace(GetNetworkConfig().RacePort, "");
        MarkRequestSent();
        return;
    }
    if (l.hostedRace >= 0) {
        l.nextScreen = kSceneNetHost;
        SetState(Lobby::kLeaving);
    } else if (l.hostedRace < kLobbyNone) {
        if (session) session->ClearHostedRaceIfFailed();
        Fail(kLobbyErrorCreate);
    } else if (RequestTimedOut()) {
        Fail(kLobbyErrorTimeOut);
    }
}

// While no request is out, StepRaceSelection drives the race list; once a choice has been sent,
// the entry result is watched as StepCreate watches the hosted race.
void StepEntry(CLobbySession* session) {
    Lobby& l = g_lobby;
    if (l.requestCounter == 0) {
        switch (StepRaceSelection(l.selection, l.races, l.stepCounter == 0)) {
        case RaceChoice::Chosen:
            PlaySoundEffect(kConfirmSound);
            if (!session || l.selection.raceId < 0) return Fail(kLobbyErrorUnknown);
            CurrentLobbyClient()->SendEnterRace(l.selection.raceId, "");
            MarkRequestSent();
            break;
        case RaceChoice::Cancelled:
            PlaySoundEffect(kExitSound);
            SetState(Lobby::kMenu);
            break;
        case RaceChoice::None: break;
        }
        return;
    }
    if (l.entryResult >= 0) {
        if (session) {
            const CLobbyJoinAddress join = session->GetJoinAddress();
            // The join address is stored as the options' host address, in the same dotted form
            // FormatHostAddress writes, and its port as the port override, before the connect
            // screen is entered.
            char address[CGameOptions::kHostSize] = {};
            std::snprintf(address, sizeof address, "%d.%d.%d.%d", join.address[0], join.address[1], join.address[2],
                          join.address[3]);
            GameOptions().SetHostAddress(address);
            GameOptions().SetPortOverride(join.port);
        }
        l.nextScreen = kSceneNetConnect;
        SetState(Lobby::kLeaving);
    } else if (l.entryResult < kLobbyNone) {
        const int code = LobbyErrorForEntry(l.entryResult);
        if (session) session->ClearEntryIfFailed();
        // The selection is cleared on a refusal and on a time-out alike.
        l.selection.Reset();
        Fail(code);
    } else if (RequestTimedOut()) {
        l.selection.Reset();
        Fail(kLobbyErrorTimeOut);
    }
}

// chatEnding is -1 while the chat is open and counts the closing steps after it ends; input is
// activated on step 8, once the box has opened.
void StepChat() {
    Lobby& l = g_lobby;
    CChatInput& input = GetChatInput();
    if (l.chatEnding >= 0) {
        if (++l.chatEnding >= kChatCloseSteps) {
            PlaySoundEffect(kExitSound);
            SetState(Lobby::kMenu);
        }
        return;
    }
    if (l.stepCounter < kChatOpenSteps) return;
    if (l.stepCounter == kChatOpenSteps) input.Activate();
    // The chat ends when the input-method window reports it closed, when any button goes down, or
    // when an empty line is taken; a non-empty line is sent only while a client exists.
    bool end = TakeImeClosedFlag() || FindNewlyPressedButton() >= 0;
    std::string line;
    const TakenLine taken = input.TakeLine(line);
    if (taken == TakenLine::Empty) end = true;
    else if (taken == TakenLine::Text && CurrentLobbyClient()) CurrentLobbyClient()->SendChat(line);
    if (end) {
        input.Deactivate();
        l.chatEnding = 0;
    }
}

// requestCounter serves as the page: 0 shows the help, 1 the players list. Confirm on the help
// turns to the players page, and confirm there returns to the menu; panelA is reset each time so
// the panel opens again.
void StepHelp() {
    Lobby& l = g_lobby;
    if (!MenuConfirmPressed()) return;
    l.panelA = 0;
    if (l.requestCounter == 0) {
        PlaySoundEffect(kConfirmSound);
        l.requestCounter = 1;
    } else {
        PlaySoundEffect(kExitSound);
        SetState(Lobby::kMenu);
    }
}

// The fade steps down by 16 each step; on stepCounter 15, the 16th step of this state, the screen
// leaves to nextScreen, or to the main menu when none was set.
void StepLeaving() {
    Lobby& l = g_lobby;
    StepFade(l.fade, -16);
    if (l.stepCounter + 1 >= kLeaveSteps) {
        if (l.nextScreen < 0) l.nextScreen = kSceneMainMenu;
        LeaveTo(l.nextScreen);
    }
}

// Codes outside the known range become kLobbyErrorUnknown. After kErrorSteps, a create refusal
// returns to the menu, an entry error returns to the race list, and anything else leaves for the
// main menu and drops the client.
void StepError() {
    Lobby& l = g_lobby;
    if (l.error < kLobbyErrorCipher || l.error > kLobbyErrorTimeOut) l.error = kLobbyErrorUnknown;
    if (l.stepCounter < kErrorSteps) return;
    if (l.error == kLobbyErrorCreate) {
        SetState(Lobby::kMenu);
    } else if (l.error >= kLobbyErrorNoRace && l.error <= kLobbyErrorEntry) {
        SetState(Lobby::kEntry);
    } else {
        l.nextScreen = kSceneMainMenu;
        l.keepClient = 0;
        SetState(Lobby::kLeaving);
    }
}

void StepMenu() {
    Lobby& l = g_lobby;
    // The chosen row, or a negative value; Escape leaves only on steps when no row was chosen.
    const int row = l.menu.Update(false);
    if (row < 0) {
        if (KeyNewlyPressed(key::Escape)) {
            PlaySoundEffect(kExitSound);
            l.keepClient = 0;
            SetState(Lobby::kLeaving);
        }
        return;
    }
    switch (row) {
    case kRowExit:
        PlaySoundEffect(kExitSound);
        l.keepClient = 0;
        break;
    case kRowHelp:
        PlaySoundEffect(kConfirmSound);
        l.panelA = 0;
        break;
    // No sound here: StepRaceSelection plays the confirm sound on its first step when there are
    // races.
    case kRowEntry: break;
    default: PlaySoundEffect(kConfirmSound); break;
    }
    // Indexed by MenuRow; the EXIT row leads to the leaving state, which ends at the main menu.
    const int32_t states[] = {Lobby::kCreate, Lobby::kEntry, Lobby::kChat, Lobby::kHelp, Lobby::kLeaving};
    SetState(states[row]);
}

// While leaving, both panels close by 0.14 a step. Otherwise panel B grows by 0.07 a step and is
// full on its 15th step; panel A grows by 0.07 until B is full, then by 0.098.
void StepPanels() {
    Lobby& l = g_lobby;
    if (l.state == Lobby::kLeaving) {
        l.panelA = std::max(0.0f, l.panelA - 0.14f);
        l.panelB = std::max(0.0f, l.panelB - 0.14f);
        return;
    }
    l.panelA = std::min(1.0f, l.panelA + (l.panelB >= 1.0f ? 0.098f : 0.07f));
    l.panelB = std::min(1.0f, l.panelB + 0.07f);
}

// The up arrow's colour steps up by 16 when the list is scrolled and the down arrow's when races
// lie below the visible rows; otherwise each steps down by 16.
void StepArrows() {
    Lobby& l = g_lobby;
    const int races = int(l.races.size());
    const int scroll = RaceListScroll(l.selection.index, l.selection.scroll, races);
    StepFade(l.arrowColours[0], scroll > 0 ? 16 : -16);
    StepFade(l.arrowColours[1], scroll + CLobbyRaceSelection::kVisibleRows < races ? 16 : -16);
}

// ---- drawing ----

Vec2 Pixel(float x, float y) {
    const Vec2 scale = LayoutScale();
    return {x * scale.x, y * scale.y};
}

// Scales the 32x32 texture to the box times opening: panel A at opening 0.5 gets an x scale of 456
// * 0.5 / 32 = 7.125, before the layout scale.
void DrawQuad(const Box& box, float opening, uint32_t colour) {
    if (opening <= 0) return;
    const Vec2 at = Pixel(box.x, box.y), scale = LayoutScale();
    QueueSprite(kWhiteSquare, at.x, at.y, box.w * opening / kWhiteSquareSize * scale.x,
                box.h * opening / kWhiteSquareSize * scale.y, 0, 0, 0, colour);
}

void AddText(CTextList& font, float x, float y, uint32_t colour, const char* text) {
    const Vec2 at = Pixel(x, y);
    font.SetPen(int(at.x), int(at.y));
    font.SetColour(colour);
    font.Add(text);
}

// A text line of panel A, row 0 at its top.
void PanelLine(CTextList& font, int row, uint32_t colour, const char* text, float indent = 0) {
    AddText(font, kPanelA.x + kTextInset + indent, kPanelA.y + kTextInset + float(row * g_lobby.lineHeight), colour,
            text);
}

void DrawBusyLine(CTextList& font, const char* text) {
    static constexpr const char* kDots[] = {".", "..", "..."};
    char line[64];
    // The dots cycle every 20 steps: one dot on steps 0-19 of each 60, two on 20-39, three on
    // 40-59.
    std::snprintf(line, sizeof line, "%s %s", text, kDots[(g_lobby.stepCounter % 60) / 20]);
    PanelLine(font, 0, 0xFFF0F000, line);
}

void DrawErrorLine(CTextList& font) {
    // Hidden while bits 8 and 32 of the counter are both clear: in each 64 steps, 0-7 and 16-23
    // are hidden and the rest shown.
    if ((g_lobby.stepCounter & 0x28) == 0) return;  // blinks
    char line[64];
    std::snprintf(line, sizeof line, "[ERROR] %s", LobbyErrorText(g_lobby.error));
    PanelLine(font, 0, 0xFFF0F000, line);
}

// Every case masks the current fade, so all chat lines fade with the screen: the own id, ids -1
// and -2, and other negative ids each get their own mask, while other players' lines get the full
// fade.
uint32_t ChatColour(int32_t sender) {
    const Lobby& l = g_lobby;
    if (sender == l.ownId) return l.fade & 0xFF00FF00;
    if (sender == -1) return l.fade & 0xFFFFFF10;
    if (sender == -2) return l.fade & 0xFFFF1010;
    if (sender < 0) return l.fade & 0xFF7F7F7F;
    return l.fade;
}

void DrawChatLines(CTextList& font) {
    const Lobby& l = g_lobby;
    const int shown = std::min(int(l.chat.size()), kShownChatLines);
    for (int i = 0; i < shown; ++i) {
        const CLobbyChatLine& line = l.chat[size_t(i)];  // newest first: newest at the bottom
        const int row = kShownChatLines - 1 - i;
        const uint32_t colour = ChatColour(line.senderId);
        if (line.senderId >= 0) {
            PanelLine(font, row, colour, line.senderName.c_str());
            // The text starts five line heights to the right of the sender's name.
            PanelLine(font, row, colour, line.text.c_str(), float(5 * l.lineHeight));
        } else {
            PanelLine(font, row, colour, line.text.c_str());
        }
    }
}

void DrawHelpPage(CTextList& font) {
    // Converted once, on the first call; a line that fails to convert is drawn empty.
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        for (const char* line : kHelpLines) out.push_back(platform::Utf8ToCp932(line).value_or(""));
        return out;
    }();
    for (size_t i = 0; i < lines.size(); ++i) PanelLine(font, int(i), g_lobby.fade, lines[i].c_str());
}

void DrawPlayersPage(CTextList& font) {
    const Lobby& l = g_lobby;
    static const std::string title = platform::Utf8ToCp932("   ■ Players List ■").value_or("");
    PanelLine(font, 0, l.fade, title.c_str());
    size_t next = 0;
    for (int row = 0; row < kPlayerLines && next < l.players.size(); ++row) {
        std::string line;
        for (int k = 0; k < kPlayersPerLine && next < l.players.size(); ++k, ++next) {
            std::string name = l.players[next].name;
            // Names are padded to at least 13 characters; longer names are kept whole, so a line
            // can run wider.
            name.resize(std::max(name.size(), size_t(kPlayerNameWidth)), ' ');
            line += name;
        }
        PanelLine(font, row + 1, l.fade, line.c_str());
    }
    // Up to 96 names fit; when there are more, a last line says so.
    if (next < l.players.size()) PanelLine(font, kPlayerLines + 1, l.fade, "   and more ...");
}

void DrawRaceList(CTextList& font) {
    const Lobby& l = g_lobby;
    const CLobbyRaceSelection& s = l.selection;
    const bool choosing = l.state == Lobby::kEntry;
    const float x = kPanelB.x + kTextInset;
    float y = kPanelB.y + kTextInset;
    auto line = [&](uint32_t colour, const char* text) {
        AddText(font, x, y, colour, text);
        y += float(l.lineHeight);
    };
    char text[32];
    if (choosing) {
        // While choosing, the first line is the EXIT entry, highlighted when the index is -1;
        // otherwise it shows the player count.
        line(s.index == -1 ? s.highlight : 0x80FFFFFF, "EXIT");
    } else {
        std::snprintf(text, sizeof text, "PLAYER %3d", int(l.players.size()));
        line(0xFFF8F8F8, text);
    }
    line(0xFFACACAC, "-----------");
    std::snprintf(text, sizeof text, "RACE %2d", int(l.races.size()));
    line(0xFFF8F8F8, text);
    line(0xFFACACAC, "-----------");
    const int races = int(l.races.size());
    const int first = RaceListScroll(s.index, s.scroll, races);
    for (int row = 0; row < CLobbyRaceSelection::kVisibleRows && first + row < races; ++row) {
        const int i = first + row;
        line(choosing && i == s.index ? s.highlight : 0x80FFFFFF, l.races[size_t(i)].name.c_str());
    }
    const Vec2 up = Pixel(kPanelB.x + kPanelB.w - 20, kPanelB.y + 4);
    const Vec2 down = Pixel(kPanelB.x + kPanelB.w - 20, kPanelB.y + kPanelB.h - 20);
    QueueSprite(kArrowUp, up.x, up.y, 0.5f, 0.5f, 0, 0, 0, l.arrowColours[0]);
    QueueSprite(kArrowDown, down.x, down.y, 0.5f, 0.5f, 0, 0, 0, l.arrowColours[1]);
}

}  // namespace

// Index -1 is the EXIT entry above the races: Up from -1 wraps to the last race, and Down past the
// last race returns to -1. With a key held, the list moves on held steps 1, 25, 33, 41 and so on;
// a step with neither key held resets the repeat to 0.
RaceChoice StepRaceSelection(CLobbyRaceSelection& s, std::span<const CLobbyRace> races, bool firstStep) {
    if (races.empty()) {
        s.Reset();
        return RaceChoice::Cancelled;
    }
    if (firstStep) {
        s.index = -1;
        s.raceId = 0;
        s.repeat = 0;
        s.highlight = kHighlight;
        PlaySoundEffect(kConfirmSound);
    }
    // Following the race by id keeps the selection on it when the list changes order.
    if (s.raceId != 0) s.index = FindRace(races, s.raceId);  // -1 when the race has gone
    const int last = int(races.size()) - 1;
    s.repeat = UpHeld() || DownHeld() ? s.repeat + 1 : 0;
    const bool move = s.repeat == 1 || (s.repeat >= kRepeatStart && s.repeat % kRepeatEvery == 1);
    if (move && UpHeld()) {
        s.index = s.index == -1 ? last : s.index - 1;
        PlaySoundEffect(kMoveSound);
        s.highlight = kHighlight;
    } else if (move && DownHeld()) {
        s.index = s.index >= last ? -1 : s.index + 1;
        PlaySoundEffect(kMoveSound);
        s.highlight = kHighlight;
    } else if (KeyNewlyPressed(kKeyPageUp)) {
        // The page keys clamp instead of wrapping; Page Up from -1 goes to race 0.
        s.index = std::max(s.index - kPageRows, 0);
        PlaySoundEffect(kMoveSound);
    } else if (KeyNewlyPressed(kKeyPageDown)) {
        s.index = std::min(s.index + kPageRows, last);
        PlaySoundEffect(kMoveSound);
    }
    s.raceId = s.index >= 0 ? races[size_t(s.index)].id : 0;
    s.scroll = RaceListScroll(s.index, s.scroll, int(races.size()));
    // Confirming on the EXIT entry cancels, just as Escape does.
    if (MenuConfirmPressed()) return s.index >= 0 ? RaceChoice::Chosen : RaceChoice::Cancelled;
    if (KeyNewlyPressed(key::Escape)) return RaceChoice::Cancelled;
    return RaceChoice::None;
}

// Keeps the index in view, then removes empty rows below the last race, then clamps into
// 0..raceCount-1. Index 3 with scroll 5 gives 3, and index -1 gives 0. With fewer races than
// visible rows the raw value goes negative and is clamped to 0.
int RaceListScroll(int index, int scroll, int raceCount) {
    constexpr int kRows = CLobbyRaceSelection::kVisibleRows;
    if (index < scroll) scroll = index;
    if (index > scroll + kRows - 1) scroll = index - (kRows - 1);
    if (raceCount - scroll < kRows) scroll = raceCount - kRows;
    // With no race at all there is no row to keep in view.
    if (raceCount < 1) return 0;
    return std::clamp(scroll, 0, raceCount - 1);
}

CLobbyScreen& LobbyScreen() { return g_lobby; }

void CLobbyScene::Enter() {
    Lobby& l = g_lobby;
    PlayMusic(kNetRoomMusic, 0, kMusicSilentMb);
    CFontGroupSet& fonts = MainFontGroups();
    l.fontGroup = fonts.CreateGroup(0, 256, 32);
    if (fonts.Select(l.fontGroup) == 1) fonts.ResetAttributes();

    const CNetworkConfig& config = GetNetworkConfig();
    // Each visit replaces the current client with a new one that carries the player's name from
    // the options.
    CurrentLobbyClient() =
        std::make_unique<CLobbyClient>(config.LobbyHost, config.LobbyPort, kLobbyVersion, GameOptions().GetPlayerName());

    l.keepClient = 1;
    l.chat.clear();
    l.races.clear();
    l.players.clear();
    l.listsShown = false;
    l.ownId = -1;
    // kLobbyNone means no result yet, both for the hosted race and for the entry.
    l.hostedRace = l.entryResult = kLobbyNone;
    l.panelA = l.panelB = 0;
    l.fade = 0x00F0F0F0;
    l.arrowColours[0] = l.arrowColours[1] = kClearWhite;

    COptionListB& menu = l.menu;
    menu.Init(int(std::size(kMenuTexts)), kMenuTexts);
    menu.SetRowVisible(1, -1);
    for (int row = 0; row < int(std::size(kMenuTexts)); ++row) menu.SetRowPos(kMenuX, kMenuY + kMenuStep * float(row), row);
    menu.SetRowScale(1, 1, -1);
    menu.SetRowSpacing(kMenuSpacing, -1);
    menu.SetRowColour(0x00F0F0F0, -1);
    menu.SetRowColour(0x0000FF00, kRowExit);
    menu.SetShowAll(1);
    menu.SetFontGroup(l.fontGroup);
    // The cursor starts on the CHAT row.
    menu.SetCursor(kRowChat);

    const int size = GetChatInput().FontSize();
    // Line height from the chat font size: 12 gives 15, 15 gives 16, 16 gives 15, and 20 gives 15.
    l.lineHeight = size < 14 ? size + 3 : size < 16 ? size + 1 : size < 18 ? size - 1 : size < 20 ? size - 3 : size - 5;
    if (CTextField* field = GetChatInput().TextField()) {
        const Vec2 at = Pixel(kChatBox.x + kTextInset, kChatBox.y + 4);
        field->SetPosition(int(at.x), int(at.y));
    }
    l.stepCounter = l.requestCounter = 0;
    l.error = 0;
    l.selection = CLobbyRaceSelection{};
    // Stays -1 until StepRaceSelection's first step sets it to 0.
    l.selection.raceId = -1;
    // -1 means no chat is closing.
    l.chatEnding = -1;
    l.state = Lobby::kConnecting;
    l.nextScreen = -1;
    SceneState().phase = kPhaseUpdate;
}

void CLobbyScene::Update() {
    Lobby& l = g_lobby;
    const int32_t before = l.state;
    StepPanels();
    CLobbySession* session = nullptr;
    // Polling stops while leaving or showing an error, so the shown lists stay as they were.
    if (l.state != Lobby::kLeaving && l.state != Lobby::kError) session = Poll();
    // Outside the menu state the option list is still updated with true, and its result is
    // ignored.
    if (l.state != Lobby::kMenu) l.menu.Update(true);

    switch (l.state) {
    case Lobby::kMenu: StepMenu(); break;
    case Lobby::kCreate: StepCreate(session); break;
    case Lobby::kEntry: StepEntry(session); break;
    case Lobby::kChat: StepChat(); break;
    case Lobby::kHelp: StepHelp(); break;
    case Lobby::kLeaving: StepLeaving(); break;
    case Lobby::kError: StepError(); break;
    default: break;
    }
    // However the chat state is entered, it starts open with chatEnding at -1.
    if (l.state == Lobby::kChat && before != Lobby::kChat) l.chatEnding = -1;
    // A chat entry still open when the state changed for another reason (a lost connection).
    if (before == Lobby::kChat && l.state != Lobby::kChat && l.chatEnding < 0) GetChatInput().Deactivate();
    if (l.state != Lobby::kLeaving) StepFade(l.fade, 8);
    StepArrows();
    // Restarting the counters here is what every step function reads as its first step.
    if (l.state != before) {
        l.stepCounter = 0;
        l.requestCounter = 0;
        l.requestStep = 0;
    } else {
        ++l.stepCounter;
    }
}

void CLobbyScene::Leave() {
    Lobby& l = g_lobby;
    // The chat input is closed whatever the state when the screen is left.
    GetChatInput().Deactivate();
    l.menu.Release();
    CFontGroupSet& fonts = MainFontGroups();
    if (l.fontGroup >= 0) {
        if (fonts.Select(l.fontGroup) == 1) fonts.ResetAttributes();
        fonts.ReleaseGroup(l.fontGroup);
    }
    l.fontGroup = -1;
    // What the lists held is given back: a lobby left behind keeps no memory.
    l.chat = {};
    l.races = {};
    l.players = {};
    l.listsShown = false;
    if (!l.keepClient) EndLobbyClient();
    const int next = SceneState().next;
    // The music carries on into the host and connect screens and stops for any other.
    if (next != kSceneNetHost && next != kSceneNetConnect) StopMusic();
}

void CLobbyScene::Draw() {
    namespace pictures = network_pictures;
    const Lobby& l = g_lobby;
    const Vec2 scale = LayoutScale();
    // The backdrop is two pictures, the second placed 512 layout units to the right.
    QueueSprite(pictures::Sprite(pictures::kLobbyBackdrop), 0, 0, scale.x, scale.y, 0, 0, 0, l.fade);
    QueueSprite(pictures::Sprite(pictures::kLobbyBackdrop + 1), 512 * scale.x, 0, scale.x, scale.y, 0, 0, 0, l.fade);
    CFontGroupSet& fonts = MainFontGroups();
    if (fonts.Select(l.fontGroup) == 1) fonts.ResetAttributes();
    l.menu.Draw();

    // Panel A gets a different tint while the help state is shown.
    DrawQuad(kPanelA, l.panelA, l.state == Lobby::kHelp ? 0x80300000 : 0x80000000);
    DrawQuad(kPanelB, l.panelB, 0x80000000);
    CTextList* font = GetChatFont();
    if (!font) return;
    // Panel text appears only once panel A is fully open.
    if (l.panelA >= 1.0f) {
        switch (l.state) {
        case Lobby::kConnecting: DrawBusyLine(*font, kLobbyWaitText); break;
        case Lobby::kCreate: DrawBusyLine(*font, kLobbyCreatingText); break;
        case Lobby::kError: DrawErrorLine(*font); break;
        case Lobby::kHelp:
            if (l.requestCounter == 0) DrawHelpPage(*font);
            else DrawPlayersPage(*font);
            break;
        case Lobby::kMenu:
        case Lobby::kEntry:
        case Lobby::kChat: DrawChatLines(*font); break;
        default: break;
        }
    }
    // The race list is hidden while connecting, creating or leaving.
    if (l.panelB >= 1.0f && l.state != Lobby::kConnecting && l.state != Lobby::kCreate && l.state != Lobby::kLeaving)
        DrawRaceList(*font);
    if (l.state == Lobby::kChat) {
        // While opening, the box grows over steps 0-8 to full size; while closing it shrinks from
        // 3/8 to 2/8 to 1/8.
        const int steps = l.chatEnding >= 0 ? kChatCloseSteps - l.chatEnding : std::min(l.stepCounter, kChatOpenSteps);
        const float opening = float(std::clamp(steps, 0, kChatOpenSteps)) / float(kChatOpenSteps);
        DrawQuad(kChatBox, opening, 0xA0000000);
        GetChatInput().Draw();
    }
}
