#pragma once
// The player's settings: one process-wide block, saved whole (236 bytes, little-endian) in the save
// file and reached everywhere else only through the accessors below, several of which clamp.
// SetDefaults gives every default when no save file loads; ClampLoaded brings a loaded block back
// into the ranges the setters keep.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Byte offsets of the fields in the saved block.
namespace options_offset {
constexpr size_t kResolution = 0;
constexpr size_t kDetailWord = 4;
constexpr size_t kFpsLimit = 8;
constexpr size_t kFpsDisplay = 12;
constexpr size_t kQualityPreset = 16;
constexpr size_t kPlayerOnly = 20;
constexpr size_t kBrightness = 24;
constexpr size_t kShaderFlag = 28;
constexpr size_t kUnlockA = 32;
constexpr size_t kUnlockB = 47;
constexpr size_t kUnlockC = 62;
constexpr size_t kPadding77 = 77;
constexpr size_t kSoundValues = 80;
constexpr size_t kBgmVolume = 160;
constexpr size_t kBgmVolume2 = 164;
constexpr size_t kInputMode = 168;
constexpr size_t kDifficulty = 172;
constexpr size_t kRounds = 176;
constexpr size_t kNameSet = 180;
constexpr size_t kPlayerName = 181;
constexpr size_t kHostAddress = 190;
constexpr size_t kPadding206 = 206;
constexpr size_t kPort = 208;
constexpr size_t kEffectLevel = 212;
constexpr size_t kCycleValue = 216;
constexpr size_t kFeatureSwitches = 220;
constexpr size_t kViewMode = 228;
constexpr size_t kCourseMapFlag = 232;
constexpr size_t kPadding233 = 233;
}  // namespace options_offset

class CGameOptions {
public:
    static constexpr size_t kSize = 236;
    static constexpr int kUnlockCount = 15;
    static constexpr int kMusicChoiceCount = 20;
    static constexpr int kSoundValueCount = 22;    // 20 music choices, BGM volume, second level
    static constexpr int32_t kMusicChoiceMax = 21;  // DEFAULT, RANDOM, BGM 1..20
    static constexpr int kSwitchCount = 8;
    static constexpr size_t kNameSize = 9;          // 8 characters and the terminator
    static constexpr size_t kHostSize = 16;         // 15 characters and the terminator
    static constexpr int kPresetCount = 5;

    // Feature switches set by the quality preset.
    static constexpr int kSwitchExtraModels = 0;
    static constexpr int kSwitchSparkTrails = 3;
    static constexpr int kSwitchCourseFog = 4;
    static constexpr int kSwitchGlare = 5;
    static constexpr int kSwitchBlur = 6;
    static constexpr int kSwitchBoostTail = 7;  // also keeps the effect options file's values

    static constexpr std::string_view kDefaultPlayerName = "UNKNOWN";
    static constexpr std::string_view kDefaultHostAddress = "192.168.0.2";

    // The stored fields, in saved order (the comments give the ranges the setters keep).
    struct Block {
        int32_t resolution = 0;     // 0..4
        int32_t detailWord = 0;     // 0..2, from the preset
        int32_t fpsLimit = 0;       // 0..5: 60 / (index + 1) frames per second at most
        int32_t fpsDisplay = 0;     // 0/1
        int32_t qualityPreset = 0;  // 0..4
        int32_t playerOnly = 0;     // 0/1
        int32_t brightness = 0;     // 1..9
        int32_t shaderFlag = 0;     // set by the renderer; kept as loaded
        uint8_t unlockA[kUnlockCount] = {};
        uint8_t unlockB[kUnlockCount] = {};
        uint8_t unlockC[kUnlockCount] = {};  // no accessor; kept
        uint8_t padding77[3] = {};
        int32_t musicChoice[kMusicChoiceCount] = {};  // 0..21
        int32_t bgmVolume = 0;      // 0..10
        int32_t bgmVolume2 = 0;     // 0..10, only as sound value 21
        int32_t inputMode = 0;      // 0 joypad, 1 pedals on the controller's first slider
        int32_t difficulty = 0;     // 0..3: easy, normal, hard, zero
        int32_t rounds = 0;         // 0..5: 3, 5, 8, 12, 16, 32 laps
        uint8_t nameSet = 0;        // 0/1
        char playerName[kNameSize] = {};
        char hostAddress[kHostSize] = {};  // dotted IPv4 text
        uint8_t padding206[2] = {};
        int32_t port = 0;
        int32_t effectLevel = 0;    // 1..5
        int32_t cycleValue = 0;     // 0..1
        uint8_t featureSwitch[kSwitchCount] = {};  // 0/1, from the preset
        int32_t viewMode = 0;       // race camera view: 3, 4 or 5
        uint8_t courseMapFlag = 0;  // 0/1
        uint8_t padding233[3] = {};
    };

    // Display.
    int GetResolution() const { return b_.resolution; }
    void SetResolution(int index);  // outside 0..4 → 0
    int GetDetailWord() const { return b_.detailWord; }
    void SetDetailWord(int word) { b_.detailWord = word; }
    int GetFpsLimit() const { return b_.fpsLimit; }
    void SetFpsLimit(int index) { b_.fpsLimit = index; }
    int GetFpsDisplay() const { return b_.fpsDisplay; }
    void SetFpsDisplay(int flag) { b_.fpsDisplay = flag; }
    int GetBrightness() const { return b_.brightness; }
    void SetBrightness(int level);   // outside 1..9 → 5; then the gamma level follows
    int GetEffectLevel() const { return b_.effectLevel; }
    void SetEffectLevel(int level);  // outside 1..5 keeps a valid stored level, else 3; renderer follows
    int GetShaderFlag() const { return b_.shaderFlag; }
    void SetShaderFlag(int flag) { b_.shaderFlag = flag; }
    int GetCycleValue() const { return b_.cycleValue; }
    void CycleValue(int value);      // -1 steps 0 → 1 → 0; 0..1 stored; anything else → 0
    bool IsCourseMapShown() const { return b_.courseMapFlag != 0; }
    void ToggleCourseMap() { b_.courseMapFlag = b_.courseMapFlag ? 0 : 1; }
    int GetViewMode() const { return b_.viewMode; }
    void SetViewMode(int mode) { b_.viewMode = mode; }

    // Quality.
    int GetQualityPreset() const { return b_.qualityPreset; }
    void SetQualityPreset(int preset);  // outside 0..4 → 2; ApplyQualityPreset; renderer follows
    // Detail word and feature switches from the stored preset (a preset outside 0..4 becomes 2).
    void ApplyQualityPreset();
    bool IsFeatureOn(int index) const { return index >= 0 && index < kSwitchCount && b_.featureSwitch[index] != 0; }
    int GetPlayerOnlyFlag() const { return b_.playerOnly; }
    void SetPlayerOnlyFlag(int flag);  // outside 0..1 → 0
    // The glare and after-image blur: the feature switch on and the effect option not 1 (off).
    bool IsGlareOn() const;
    bool IsBlurOn() const;

    // Unlocked content, entries 0..14 (other indices read as locked and are ignored).
    bool IsUnlocked(int index) const;
    void Unlock(int index);
    bool IsUnlockedB(int index) const;
    void UnlockB(int index);

    // Sound values 0..19 are the music choices, 20 the BGM volume, 21 the second level; other
    // indices read 0 and are ignored.
    int GetSoundValue(int index) const;
    void SetSoundValue(int index, int value);
    int GetBgmVolume() const { return b_.bgmVolume; }
    void SetBgmVolume(int level) { b_.bgmVolume = level; }

    // Play.
    int GetInputMode() const { return b_.inputMode; }
    void SetInputMode(int mode) { b_.inputMode = mode; }
    int GetDifficulty() const { return b_.difficulty; }
    void SetDifficulty(int difficulty) { b_.difficulty = difficulty; }
    int GetRounds() const { return b_.rounds; }
    void SetRounds(int rounds) { b_.rounds = rounds; }

    // Player name, at most 8 characters (longer text is cut); setting it sets the name-set flag.
    const char* GetPlayerName() const { return b_.playerName; }
    void SetPlayerName(std::string_view name);
    bool IsNameSet() const { return b_.nameSet != 0; }

    // Network address. The host address text holds at most 15 characters (longer text is cut).
    // Each override is used by the next Get only, then cleared.
    const char* GetHostAddress();  // the override's copy if one is set, else the stored text
    void SetHostAddress(std::string_view address);
    void SetHostOverride(std::string_view address);  // empty = none
    int GetPort();                 // the port override if 0 or more, else the stored port
    void SetPortOverride(int port) { portOverride_ = port; }

    // The extra-models-loaded byte beside the block (not saved): set by the start-up model loading.
    bool ExtraModelsLoaded() const { return extraModels_ != 0; }
    void SetExtraModelsLoaded(bool loaded) { extraModels_ = loaded ? 1 : 0; }

    // Every default; the shader flag and the padding are left as they are. The renderer is not
    // told (it does not exist yet when this runs at start-up).
    void SetDefaults();
    // True while the block holds the defaults SetDefaults gave (no save file was loaded since):
    // the game's first run. Not saved.
    bool IsFirstRun() const { return firstRun_ != 0; }
    // Puts every loaded field back into its range with the setters' rules, without telling the
    // renderer, and forces the terminators of the name and host address texts.
    void ClampLoaded();

    // The saved block: exactly kSize bytes, little-endian, field by field.
    void Serialize(std::span<uint8_t, kSize> out) const;
    void Deserialize(std::span<const uint8_t, kSize> in);

private:
    Block b_;
    char hostOverride_[kHostSize] = {};
    char hostCopy_[kHostSize] = {};
    int32_t portOverride_ = -1;
    uint8_t extraModels_ = 0;
    uint8_t firstRun_ = 0;
};

// The one options block of the process.
CGameOptions& GameOptions();

// Where the brightness, the effect level and the quality preset go after a setter changed them:
// the gamma lookup and the post-processing fill their entries while their objects exist, so the
// options never call up into the renderer. Null entries do nothing.
struct COptionListeners {
    void (*brightness)(int level) = nullptr;
    void (*effectLevel)(int level) = nullptr;
    void (*postEffects)() = nullptr;
};
COptionListeners& OptionListeners();
