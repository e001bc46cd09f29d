#pragma once
// The menu widgets every front-end and network screen is built from, and the global menu cursor
// of the race's save-replay and retry menus. Each widget is a plain record owned by its screen:
// Init in the screen's enter, Update once per fixed step, Draw once per frame. None allocates.
//
// Menus read the input state directly: a move counts on the step its direction becomes pressed
// (arrow key, or the controller stick beyond ±500), holding does not repeat. Colours are ARGB
// words that start at transparent white (0x00FFFFFF) and fade by their alpha byte.

#include <cstdint>
#include <span>

constexpr int kMenuCapacity = 32;       // items a widget holds; Init keeps at most this many
constexpr int kMenuMoveSound = 36;      // sound effect of a cursor move
constexpr uint32_t kClearWhite = 0x00FFFFFF;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// value modulo count in 0..count-1, negative values included (-1 gives count - 1); 0 when count
// is below 1.
constexpr int WrapIndex(int value, int count) {
    if (count < 1) return 0;
    const int r = value % count;
    return r < 0 ? r + count : r;
}

// Input words of this step.
bool MenuUpPressed();
bool MenuDownPressed();
bool MenuLeftPressed();
bool MenuRightPressed();
// A controller button newly pressed, or one of Return, Z, X, Space and numeric-pad Enter down now
// while none of the five was down in the previous step.
bool MenuConfirmPressed();

// Each channel from + t (to - from), per byte, truncated toward zero; t in 0..1.
uint32_t LerpColour(float t, uint32_t from, uint32_t to);

// An item of a vertical menu (640x480 layout units); a sprite below 0 is none.
struct CMenuItem {
    float x, y;
    int32_t highlight;  // texture handle drawn in the item's colour
    int32_t base;       // texture handle drawn opaque under it
};
static_assert(sizeof(CMenuItem) == 16);

// A list of sprite items with a cursor moved by Up and Down.
struct CVerticalMenu {
    int32_t count = 0;
    int32_t cursor = 0;
    uint32_t fade[kMenuCapacity] = {};
    CMenuItem items[kMenuCapacity] = {};

    // count is kept within 0..32 and the entries given.
    void Init(int itemCount, std::span<const CMenuItem> entries);
    // One step: the cursor on a confirm, else -1. An empty menu never confirms.
    int Update();
    void Draw() const;
    // A negative i selects the last item, an i at or past count the first; returns the cursor.
    int SetCursor(int i);

    // The step with its own colour steps and move sound (the global cursor uses other values).
    int Step(int selectedStep, int otherStep, int moveSound);
};

// The global menu cursor: a vertical menu that draws nothing itself, stepped with +16/-6 colour
// steps and sound 13 for a move.
void InitMenuCursor(int itemCount, std::span<const CMenuItem> entries);
int UpdateMenuCursor();
int GetMenuCursor();
const CVerticalMenu& MenuCursor();

// An item of a wheel: its sprite at (x, y) in layout units, turning about a point radius + 164
// pixels to its left.
struct CWheelItem {
    float x, y;
    uint32_t sprite;
    float radius;
};

// Sprite items on a wheel that turns by 10 degrees a move; only the cursor item stays lit.
struct CRotatingMenu {
    int32_t count = 0;
    int32_t cursor = 0;
    int32_t turn = 0;  // degrees the wheel still turns: ±10 after a move, back to 0 by 2 a step
    uint32_t fade[kMenuCapacity] = {};
    CWheelItem items[kMenuCapacity] = {};

    void Init(int itemCount, std::span<const CWheelItem> entries);
    // One step: the cursor on a confirm (also while the wheel turns), else -1.
    int Update();
    void Draw() const;

private:
    void DrawItem(int i, float degrees) const;
};

// A sprite item placed from the 640x480 layout.
struct CFadeItem {
    float x, y;
    uint32_t sprite;
};

// Sprite items that start fading in one after another, a new one every 7 steps.
struct CFadeInMenu {
    int32_t count = 0;
    int32_t revealed = 0;  // the last item that has started
    int32_t timer = 0;     // steps since it started, 0..6
    uint32_t fade[kMenuCapacity] = {};
    CFadeItem items[kMenuCapacity] = {};
    int32_t done = 0;

    void Init(int itemCount, std::span<const CFadeItem> entries);
    // -1 while items are still starting, 1 once all have started.
    int Update();
    void Draw() const;
};

// One row of an option list: its text and how it is printed (screen pixels).
struct COptionRow {
    uint8_t visible = 0;  // kept for the screens; drawing does not read it
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    float spacing = -4.0f;  // extra advance after each character
    uint32_t baseColour = kClearWhite;
    uint32_t colour = kClearWhite;
    char text[16] = {};
};

// What the two option lists share: rows of text with a cursor, printed into a font group.
class COptionListBase {
public:
    int32_t count = 0;
    int32_t cursor = 0;
    int32_t previous = 0;  // the row before the last move
    int32_t slide = 0;     // ±10 after a move, back to 0 by 2 a step
    int32_t fontGroup = -1;
    COptionRow rows[kMenuCapacity];

    // count kept within 0..32 and the texts given; each text cut to 15 characters.
    void InitRows(int rowCount, std::span<const char* const> texts);
    void SetFontGroup(int slot) { fontGroup = slot; }
    // Setters of one row, or of all 32 rows when row is -1; other rows are ignored. Positions
    // and scales are in layout units and stored multiplied by the screen scale.
    void SetRowVisible(uint8_t flag, int row);
    void SetRowPos(float x, float y, int row);
    void SetRowScale(float x, float y, int row);
    void SetRowSpacing(float value, int row);
    void SetRowColour(uint32_t colour, int row);  // base and current colour
    // Negative selects the last row; at or past count the first (and previous becomes 0).
    int PlaceCursor(int i);

protected:
    void ResetRows(float scaleX, float scaleY);
    // The cursor row climbs to full alpha by 8 a step.
    void BrightenCursorRow();
    // A cursor outside 0..count-1 wraps as in the vertical menu.
    void WrapCursor();
    // Moves the slide 2 toward 0; false when it was 0 already.
    bool SettleSlide();
    void PrintRow(int row, uint32_t colour) const;
    template <class F>
    void ForRows(int row, F f);
};

// The value chooser of one settings row: its rows are the values, only the chosen one shows.
class COptionListA : public COptionListBase {
public:
    uint8_t showPrevious = 0;  // Draw also prints the previous row, and Dim does nothing

    COptionListA() { Release(); }
    void Release();
    void Init(int rowCount, std::span<const char* const> texts);
    int SetValue(int i) { return PlaceCursor(i); }
    void SetShowPrevious(uint8_t flag) { showPrevious = flag; }
    // direction 1: Right raises the value, Left lowers it; 2: the reverse; any other: no moves.
    // Values do not wrap. The cursor on a confirm, else -1.
    int Update(int direction);
    // Sinks the chosen row to alpha 0x3F, 16 a step.
    void Dim();
    // Prints the chosen value and, while show previous is 1, the previous one as it fades.
    void Draw() const;
};

// A list of printed rows with a cursor: vertical lists move with Up and Down, the others with
// Left and Right; the cursor wraps.
class COptionListB : public COptionListBase {
public:
    uint8_t vertical;
    uint8_t showAll = 0;  // every row in its own colour; else only the cursor row, in 0x7F7F7F7F

    explicit COptionListB(uint8_t isVertical);
    void Release();  // rows back to the constructor values, at the screen scale
    void Init(int rowCount, std::span<const char* const> texts);
    int SetCursor(int i) { return PlaceCursor(i); }
    void SetShowAll(uint8_t flag) { showAll = flag; }
    // locked: no moves and no confirm. The cursor on a confirm, else -1.
    int Update(bool locked);
    void Draw() const;
};
