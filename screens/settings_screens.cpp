/*
 * Runs four settings scenes (7 controls, 9 display, 11 sound, 13 game) with one form engine driven
 * by tables. Each form is a list of rows whose read and write functions reach the options or the
 * button map, and its state sits at the same index in g_screens. Enter builds a name list (rows
 * plus EXIT) and one value chooser per row from the stored values. Update fades in, handles
 * confirms and lets only the cursor's chooser move, marking each row it moves. Leave writes the
 * moved values back and frees the lists and the font group. Draw queues the backdrop and draws the
 * lists.
 */
#include "screens/settings_screens.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/game_options.h"
#include "core/input.h"
#include "core/scene_state.h"
#include "layouts/front_end_pictures.h"
#include "render/draw2d.h"
#include "render/font_group.h"
#include "render/sprite_queue.h"
#include "screens/records_screen.h"
#include "sound/music.h"
#include "sound/sound_effects.h"

namespace {

constexpr int kSettingsMenu = 5;
constexpr int kExitSound = 93;
constexpr int kCaptureSound = 23;
constexpr float kNameX = 48, kValueX = 324, kFirstRowY = 94;
constexpr float kExitX = 48, kExitY = 426;
constexpr float kSpacing = -12.0f;
// Names end 8 layout units before the divider line; FitScale narrows any longer name.
constexpr float kNameRoom = front_end_pictures::kSettingsDividerX - kNameX - 8;  // a name ends before the line
// 640 - 324 - 12 = 304 layout units for a value.
constexpr float kValueRoom = 640 - kValueX - 12;   // a value's room to the screen's edge
constexpr uint32_t kTextColour = 0x00F09013;  // alpha 0: the widgets bring it up
constexpr uint32_t kExitColour = 0x0000FF00;
// Four backdrop pieces in layout units. DrawScreen scales the positions and the pieces.
constexpr float kBackdropAt[4][2] = {{0, 0}, {512, 0}, {0, 85}, {512, 85}};

// How a row's value moves and what its confirm does.
enum class RowKind : uint8_t {
    Value,     // Right raises the value
    Reversed,  // Left raises the value (the frame-rate limit: a higher index is a lower rate)
    Device,    // a held controller button only moves on to the next row
    Button,    // no move; a held controller button is captured into the button map at once
    Volume,    // confirm makes the chosen music volume heard and stores it at once
};

struct CSettingRow {
    const char* name;  // null: the course whose music choice the row edits
    std::span<const char* const> texts;
    int (*read)(int arg);
    void (*write)(int arg, int value);
    int arg;
    RowKind kind;
    int (*offered)() = nullptr;  // values offered when fewer than the texts, else null
};

struct CSettingsForm {
    int sceneId;
    std::span<const CSettingRow> rows;
    float rowStep;           // layout units between rows
    int backdrop;            // which screen's backdrop pieces
    bool exitMovesChoosers;  // on EXIT, Left and Right move every chooser's shown value
};

constexpr const char* kDeviceTexts[] = {"JOYPAD", "HANDLE"};
constexpr const char* kButtonTexts[] = {
    "BUTTON  1", "BUTTON  2", "BUTTON  3", "BUTTON  4", "BUTTON  5", "BUTTON  6", "BUTTON  7",
    "BUTTON  8", "BUTTON  9", "BUTTON 10", "BUTTON 11", "BUTTON 12", "BUTTON 13", "BUTTON 14",
    "BUTTON 15", "BUTTON 16", "BUTTON 17", "BUTTON 18", "BUTTON 19", "BUTTON 20",
};
static_assert(std::size(kButtonTexts) == kCaptureButtonCount);
constexpr const char* kResolutionTexts[] = {"640-480", "800-600", "1024-768", "1280-960", "1600-1200"};
constexpr const char* kNineTexts[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr const char* kPresetTexts[] = {"HI-PERFORMANCE", "PERFORMANCE", "QUALITY", "HI-QUALITY", "MAX-QUALITY"};
constexpr const char* kTargetTexts[] = {"PLAYER ONLY", "ALL MACHINES"};
constexpr const char* kFrameRateTexts[] = {"60", "30", "20", "15"};
constexpr const char* kOffOnTexts[] = {"OFF", "ON"};
constexpr const char* kVolumeTexts[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
constexpr const char* kMusicTexts[] = {
    "DEFAULT", "RANDOM", "BGM  1", "BGM  2", "BGM  3", "BGM  4", "BGM  5", "BGM  6", "BGM  7", "BGM  8", "BGM  9",
    "BGM 10",  "BGM 11", "BGM 12", "BGM 13", "BGM 14", "BGM 15", "BGM 16", "BGM 17", "BGM 18", "BGM 19", "BGM 20",
};
static_assert(std::size(kMusicTexts) == CGameOptions::kMusicChoiceMax + 1);
constexpr const char* kDifficultyTexts[] = {"EASY", "NORMAL", "HARD", "ZERO"};
constexpr const char* kRoundTexts[] = {"3 ROUND", "5 ROUND", "8 ROUND", "12 ROUND", "16 ROUND", "32 ROUND"};

CGameOptions& Options() { return GameOptions(); }

// Here arg is the action index into the button map, 0 for ACCELERATOR up to 7 for PAUSE.
int ReadButton(int action) { return InputState().buttonMap[action]; }
int ReadInputMode(int) { return Options().GetInputMode(); }
void WriteInputMode(int, int v) { Options().SetInputMode(v); }
int ReadResolution(int) { return Options().GetResolution(); }
void WriteResolution(int, int v) { Options().SetResolution(v); }
// Brightness is stored as 1..9 and shown as 0..8: a stored 5 is index 4, text "5".
int ReadBrightness(int) { return Options().GetBrightness() - 1; }
void WriteBrightness(int, int v) { Options().SetBrightness(v + 1); }
// The effect level is stored as 1..5, shown through the first five texts of kNineTexts.
int ReadEffectLevel(int) { return Options().GetEffectLevel() - 1; }
void WriteEffectLevel(int, int v) { Options().SetEffectLevel(v + 1); }
int ReadPreset(int) { return Options().GetQualityPreset(); }
void WritePreset(int, int v) { Options().SetQualityPreset(v); }
// Without shader support only the first three presets run.
int PresetsOffered() { return Options().GetShaderFlag() != 0 ? 5 : 3; }
int ReadPlayerOnly(int) { return Options().GetPlayerOnlyFlag(); }
void WritePlayerOnly(int, int v) { Options().SetPlayerOnlyFlag(v); }
int ReadFpsLimit(int) { return Options().GetFpsLimit(); }
void WriteFpsLimit(int, int v) { Options().SetFpsLimit(v); }
int ReadFpsDisplay(int) { return Options().GetFpsDisplay(); }
void WriteFpsDisplay(int, int v) { Options().SetFpsDisplay(v); }
int ReadBgmVolume(int) { return Options().GetBgmVolume(); }
void WriteBgmVolume(int, int v) { Options().SetBgmVolume(v); }
// Here arg is the music choice index that the row edits.
int ReadMusic(int index) { return Options().GetSoundValue(index); }
void WriteMusic(int index, int v) { Options().SetSoundValue(index, v); }
int ReadDifficulty(int) { return Options().GetDifficulty(); }
void WriteDifficulty(int, int v) { Options().SetDifficulty(v); }
int ReadRounds(int) { return Options().GetRounds(); }
void WriteRounds(int, int v) { Options().SetRounds(v); }

// name, values, read, write, argument, kind
constexpr CSettingRow kControlRows[] = {
    {"DEVICE", kDeviceTexts, ReadInputMode, WriteInputMode, 0, RowKind::Device},
    {"ACCELERATOR", kButtonTexts, ReadButton, nullptr, 0, RowKind::Button},
    {"BRAKE", kButtonTexts, ReadButton, nullptr, 1, RowKind::Button},
    {"BOOST", kButtonTexts, ReadButton, nullptr, 2, RowKind::Button},
    {"TRANSFORM", kButtonTexts, ReadButton, nullptr, 3, RowKind::Button},
    {"SHIFT-UP", kButtonTexts, ReadButton, nullptr, 4, RowKind::Button},
    {"SHIFT-DOWN", kButtonTexts, ReadButton, nullptr, 5, RowKind::Button},
    {"VIEW-CHANGE", kButtonTexts, ReadButton, nullptr, 6, RowKind::Button},
    {"PAUSE", kButtonTexts, ReadButton, nullptr, 7, RowKind::Button},
};
// LIGHT POWER offers only "1" to "5" from the nine texts.
constexpr CSettingRow kDisplayRows[] = {
    {"RESOLUTION", kResolutionTexts, ReadResolution, WriteResolution, 0, RowKind::Value},
    {"BRIGHTNESS", kNineTexts, ReadBrightness, WriteBrightness, 0, RowKind::Value},
    {"LIGHT POWER", std::span(kNineTexts, 5), ReadEffectLevel, WriteEffectLevel, 0, RowKind::Value},
    {"EFFECT", kPresetTexts, ReadPreset, WritePreset, 0, RowKind::Value, PresetsOffered},
    {"EFFECT TARGET", kTargetTexts, ReadPlayerOnly, WritePlayerOnly, 0, RowKind::Value},
    {"FRAME RATE", kFrameRateTexts, ReadFpsLimit, WriteFpsLimit, 0, RowKind::Reversed},
    {"SHOW FPS", kOffOnTexts, ReadFpsDisplay, WriteFpsDisplay, 0, RowKind::Value},
};
// Row k (1..9) edits music choice k - 1, named after the course that plays it.
constexpr CSettingRow kSoundRows[] = {
    {"BGM VOLUME", kVolumeTexts, ReadBgmVolume, WriteBgmVolume, 0, RowKind::Volume},
    {nullptr, kMusicTexts, ReadMusic, WriteMusic, 0, RowKind::Value},
    {nullptr, kMusicTexts, ReadMusic, WriteMusic, 1, RowKind::Value},
    {nullptr, kMusicTexts, ReadMusic, WriteMusic, 2, RowKind::Value},
    {nullptr, kMusicTexts, ReadMusic, WriteMusic, 3, RowKind::Value},
    {nullptr, kMusicTexts, ReadMusic, WriteMusic, 4, RowKind::Value},
    {nullptr, kMusicTexts, ReadMusic, WriteMusic, 5, RowKind::Value},
    {nullptr, kMusicTexts, ReadMusic, WriteMusic, 6, RowKind::Value},
    {nullptr, kMusicTexts, ReadMusic, WriteMusic, 7, RowKind::Value},
    {nullptr, kMusicTexts, ReadMusic, WriteMusic, 8, RowKind::Value},
};
// Only this form lets Left and Right on EXIT move every chooser's shown value.
constexpr CSettingRow kGameRows[] = {
    {"DIFFICULTY", kDifficultyTexts, ReadDifficulty, WriteDifficulty, 0, RowKind::Value},
    {"ROUND", kRoundTexts, ReadRounds, WriteRounds, 0, RowKind::Value},
};

// scene, rows, row step, backdrop, EXIT moves the choosers
constexpr CSettingsForm kForms[] = {
    {7, kControlRows, 33, 0, false},
    {9, kDisplayRows, 33, 1, false},
    {11, kSoundRows, 28, 2, false},
    {13, kGameRows, 36, 3, true},
};
static_assert(std::size(kControlRows) <= kSettingsMaxRows && std::size(kSoundRows) <= kSettingsMaxRows);

// One state per form, in the same order as kForms.
CSettingsScreenState g_screens[std::size(kForms)];

// A linear search; -1 for a scene that is not one of the four forms.
int FormIndex(int sceneId) {
    for (size_t i = 0; i < std::size(kForms); ++i)
        if (kForms[i].sceneId == sceneId) return int(i);
    return -1;
}

int RowCount(const CSettingsForm& form) { return int(form.rows.size()); }

// For example, EFFECT without shader support offers 3 of its 5 texts.
int Offered(const CSettingRow& row) { return row.offered ? row.offered() : int(row.texts.size()); }

// The value as its chooser can show it.
int Shown(const CSettingRow& row) { return std::clamp(row.read(row.arg), 0, Offered(row) - 1); }

// The course whose music the options' choice index plays; "" when none does.
const char* MusicCourseName(int index) {
    // Courses 0-11 in order. The first course whose music uses this choice index names the row,
    // and "" is returned when none does.
    for (int course = 0; course < 12; ++course)
        if (UserMusicChoiceIndex(course) == index) return CourseDisplayName(course);
    return "";
}

const char* RowName(const CSettingRow& row) { return row.name ? row.name : MusicCourseName(row.arg); }

// The first row of that kind, or -1. EXIT uses it to find the form's volume row.
int ValueRow(const CSettingsForm& form, RowKind kind) {
    for (int i = 0; i < RowCount(form); ++i)
        if (form.rows[size_t(i)].kind == kind) return i;
    return -1;
}

void Confirm(const CSettingsForm& form, CSettingsScreenState& s, int row) {
    CSceneState& scene = SceneState();
    // Index count is EXIT. On EXIT the volume row's chosen value is made heard, but it is stored
    // only in LeaveScreen, and only if it moved.
    if (row >= RowCount(form)) {  // EXIT
        PlaySoundEffect(kExitSound);
        if (const int volume = ValueRow(form, RowKind::Volume); volume >= 0) SetMusicVolume(s.values[volume]);
        scene.next = kSettingsMenu;
        scene.phase = kPhaseLeave;
        return;
    }
    const CSettingRow& r = form.rows[size_t(row)];
    switch (r.kind) {
    case RowKind::Device:
    case RowKind::Button: {
        // Only a held controller button counts. A keyboard confirm leaves the row and the cursor
        // as they are.
        const int button = FindPressedButton();
        if (button < 0) return;  // a keyboard confirm captures nothing
        // Device rows just move on. Their value is stored in LeaveScreen, like any moved value.
        if (r.kind == RowKind::Button) InputState().buttonMap[r.arg] = button;
        PlaySoundEffect(kCaptureSound);
        // Moves to the next row, so confirming PAUSE (row 8) lands on EXIT.
        s.rows.SetCursor(row + 1);
        break;
    }
    case RowKind::Volume:
        SetMusicVolume(s.values[row]);
        // Stored at once, so Leave writing it again if it moved makes no difference.
        r.write(r.arg, s.values[row]);
        break;
    default: break;
    }
}

// The x scale at which text printed with the screen's spacing fits room layout units: 1 when it
// fits as it is, narrower glyphs of the same height when not. The screen's font group is current.
float FitScale(const char* text, float room) {
    CFontGroupSet& fonts = MainFontGroups();
    fonts.SetScale(1, 1);
    fonts.SetSpacing(kSpacing);
    const float width = fonts.TextWidth(text);
    return width > room ? room / width : 1.0f;
}

void EnterScreen(const CSettingsForm& form, CSettingsScreenState& s) {
    s.confirmedRow = -1;
    s.fade = kClearWhite;
    CFontGroupSet& fonts = MainFontGroups();
    // The group stays stored until LeaveScreen releases it.
    s.fontGroup = fonts.CreateGroup(0, 256, 32);
    if (fonts.Select(s.fontGroup) == 1) fonts.ResetAttributes();

    const int count = RowCount(form);
    // One slot past the largest form is kept for EXIT.
    const char* names[kSettingsMaxRows + 1] = {};
    for (int i = 0; i < count; ++i) names[i] = RowName(form.rows[size_t(i)]);
    names[count] = "EXIT";
    auto rowY = [&](int i) { return kFirstRowY + form.rowStep * float(i); };

    COptionListB& list = s.rows;
    list.Init(count + 1, std::span(names, size_t(count + 1)));
    list.SetRowVisible(1, -1);
    for (int i = 0; i < count; ++i) list.SetRowPos(kNameX, rowY(i), i);
    list.SetRowScale(1, 1, -1);
    // Each name is narrowed to its room. EXIT keeps scale 1.
    for (int i = 0; i < count; ++i) list.SetRowScale(FitScale(names[i], kNameRoom), 1, i);
    list.SetRowSpacing(kSpacing, -1);
    list.SetRowColour(kTextColour, -1);
    list.SetRowColour(kExitColour, count);
    // EXIT gets its own colour and position, below the rows.
    list.SetRowPos(kExitX, kExitY, count);
    list.SetShowAll(1);
    list.SetFontGroup(s.fontGroup);

    for (int i = 0; i < count; ++i) {
        const CSettingRow& r = form.rows[size_t(i)];
        COptionListA& chooser = s.choosers[i];
        // The chooser holds only the offered values, so texts past Offered cannot be chosen.
        chooser.Init(Offered(r), r.texts);
        chooser.SetRowVisible(1, -1);
        chooser.SetRowPos(kValueX, rowY(i), -1);
        chooser.SetRowScale(1, 1, -1);
        for (int v = 0; v < Offered(r); ++v) chooser.SetRowScale(FitScale(r.texts[size_t(v)], kValueRoom), 1, v);
        chooser.SetRowSpacing(kSpacing, -1);
        chooser.SetRowColour(kTextColour, -1);
        // Starts at the stored value clamped into the offered range, and not moved.
        s.values[i] = Shown(r);
        s.moved[i] = false;
        chooser.SetValue(s.values[i]);
        chooser.SetFontGroup(s.fontGroup);
    }
    SceneState().phase = kPhaseUpdate;
}

void UpdateScreen(const CSettingsForm& form, CSettingsScreenState& s) {
    // On a confirm frame the fade does not step.
    s.confirmedRow = s.rows.Update(false);
    if (s.confirmedRow < 0) StepFade(s.fade, 8);
    else Confirm(form, s, s.confirmedRow);

    const int count = RowCount(form);
    for (int i = 0; i < count; ++i) {
        s.choosers[i].SetShowPrevious(0);
        const CSettingRow& r = form.rows[size_t(i)];
        // Button rows show the map afresh each frame, so a capture appears at once.
        if (r.kind == RowKind::Button) s.choosers[i].SetValue(Shown(r));
    }
    const int cursor = s.rows.cursor;
    if (cursor < count) {
        const RowKind kind = form.rows[size_t(cursor)].kind;
        COptionListA& chooser = s.choosers[cursor];
        chooser.SetShowPrevious(1);
        // Button rows take no Left or Right. Reversed rows move the other way, so Left raises the
        // frame-rate index.
        chooser.Update(kind == RowKind::Button ? 0 : kind == RowKind::Reversed ? 2 : 1);
        // A change marks the row as moved even if it later returns to its first value.
        if (kind != RowKind::Button && s.values[cursor] != chooser.cursor) {
            s.values[cursor] = chooser.cursor;
            s.moved[cursor] = true;
        }
    } else if (form.exitMovesChoosers) {
        // The shown values follow Left and Right here, but only a value chosen on its own row
        // is stored.
        for (int i = 0; i < count; ++i) s.choosers[i].Update(1);
    }
    for (int i = 0; i < count; ++i) s.choosers[i].Dim();
}

void LeaveScreen(const CSettingsForm& form, CSettingsScreenState& s) {
    // Stops any music the volume row made heard.
    StopMusic();
    // Each value the player moved, as last chosen, even when moved back to its value on enter: a
    // confirm may have stored another one meanwhile. A value never moved stays as stored, also
    // one the chooser could not show.
    for (int i = 0; i < RowCount(form); ++i) {
        const CSettingRow& r = form.rows[size_t(i)];
        // Button rows have no write; their capture went straight into the map.
        if (r.write && s.moved[i]) r.write(r.arg, s.values[i]);
    }
    s.rows.Release();
    for (COptionListA& chooser : s.choosers) chooser.Release();
    CFontGroupSet& fonts = MainFontGroups();
    // After release the group is set to -1, so a second Leave releases nothing.
    if (s.fontGroup >= 0) {
        if (fonts.Select(s.fontGroup) == 1) fonts.ResetAttributes();
        fonts.ReleaseGroup(s.fontGroup);
    }
    s.fontGroup = -1;
}

void DrawScreen(const CSettingsForm& form, const CSettingsScreenState& s) {
    const Vec2 scale = LayoutScale();
    for (int piece = 0; piece < 4; ++piece)
        QueueSprite(front_end_pictures::SettingsBackdrop(form.backdrop, piece), kBackdropAt[piece][0] * scale.x,
                    kBackdropAt[piece][1] * scale.y, scale.x, scale.y, 0, 0, 0, s.fade);
    CFontGroupSet& fonts = MainFontGroups();
    // The lists draw in the screen's own font group, which must be current.
    if (fonts.Select(s.fontGroup) == 1) fonts.ResetAttributes();
    s.rows.Draw();
    for (int i = 0; i < RowCount(form); ++i) s.choosers[i].Draw();
}

}  // namespace

// Null for any scene id that is not a form.
const CSettingsScreenState* SettingsScreenState(int sceneId) {
    const int i = FormIndex(sceneId);
    return i < 0 ? nullptr : &g_screens[i];
}

template <int SceneId>
void CSettingsScene<SceneId>::Enter() {
    // Each instantiated id is in kForms, so the index is never -1 here.
    const int i = FormIndex(SceneId);
    EnterScreen(kForms[i], g_screens[i]);
}

template <int SceneId>
void CSettingsScene<SceneId>::Update() {
    const int i = FormIndex(SceneId);
    UpdateScreen(kForms[i], g_screens[i]);
}

template <int SceneId>
void CSettingsScene<SceneId>::Leave() {
    const int i = FormIndex(SceneId);
    LeaveScreen(kForms[i], g_screens[i]);
}

template <int SceneId>
void CSettingsScene<SceneId>::Draw() {
    const int i = FormIndex(SceneId);
    DrawScreen(kForms[i], g_screens[i]);
}

// One scene type per form scene id in kForms.
template struct CSettingsScene<7>;
template struct CSettingsScene<9>;
template struct CSettingsScene<11>;
template struct CSettingsScene<13>;
