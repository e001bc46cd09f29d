// Every label, caption and name the menus and the race's result table draw, as their real screens
// queue them at 640x480: the inked pixels of each picture (read from the loaded texture) and the
// glyphs of each printed text stay inside the box the screen gives them: the screen itself, the
// room up to the next column, a caption letter's own cell, a name's character box; printed
// letters never run into each other, labels stand on the line of the figures beside them, and
// the press-start box hides what lies behind it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app.h"
#include "frame/scene_machine.h"
#include "layouts/front_end_pictures.h"
#include "layouts/hud_sprites.h"
#include "layouts/menu_art.h"
#include "render/font_group.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"
#include "screens/course_select.h"
#include "screens/machine_select.h"
#include "screens/network/network_menu.h"
#include "screens/race/race_hud.h"
#include "screens/race/race_tables.h"
#include "screens/records_screen.h"
#include "screens/name_entry.h"
#include "screens/settings_screens.h"
#include "screens/title_screens.h"
#include "screens/wheel_menu_screens.h"
#include "sound/music.h"
#include "tests/screens/menu_scene.h"
#include "tests/screens/menu_steps.h"
#include "tests/screens/race_fixture.h"
#include "tests/support/game_data.h"
#include "tests/support/recording_device.h"

namespace {

// The screen size that every room and box in this file is measured against.
constexpr float kScreenW = 640, kScreenH = 480;

// An axis-aligned box in screen or texel units. It starts inverted so the first Add sets both
// corners. Empty holds until points span some width, since a single point leaves x1 equal to x0.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool Empty() const { return x1 <= x0; }
    void Add(float x, float y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // Allows 0.01 of slack on every side, so edges that land on the room's edge after rounding
    // still pass. A box that was never added to also passes, so tests that need ink check Empty as
    // well.
    bool Inside(const Box& room) const {
        return x0 >= room.x0 - 0.01f && y0 >= room.y0 - 0.01f && x1 <= room.x1 + 0.01f && y1 <= room.y1 + 0.01f;
    }
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.x0 << ", " << b.y0 << " - " << b.x1 << ", " << b.y1 << "]";
}
// The whole 640x480 screen as a room.
const Box kScreen{0, 0, kScreenW, kScreenH};

// The screen pixels a queued sprite inks: its texture's texels that are not almost clear, through
// the sprite's scale, turn and place.
Box InkOf(const fake::RecordingDevice& device, const CSpriteEntry& e) {
    // A handle with no entry or no texture yields the empty box.
    const CTextureEntry* entry = GetTextureByHandle(e.texture);
    Box ink;
    if (!entry || !entry->texture) return ink;
    const auto& info = device.textures.at(entry->texture->Id().value);
    Box texels;
    for (int y = 0; y < info.height; ++y)
        for (int x = 0; x < info.width; ++x)
            if (info.rgba[(size_t(y) * size_t(info.width) + size_t(x)) * 4 + 3] > 16) {
                texels.Add(float(x), float(y));
                texels.Add(float(x + 1), float(y + 1));
            }
    if (texels.Empty()) return ink;
    // The four corners of the texel box are scaled, shifted so the sprite's centre is the origin,
    // turned, then moved back by the centre plus the sprite's place. With no rotation, a corner at
    // x 4 with scale 2 and place 100 lands at 108.
    const float c = std::cos(e.rotation), s = std::sin(e.rotation);
    for (const float x : {texels.x0, texels.x1})
        for (const float y : {texels.y0, texels.y1}) {
            const float px = x * e.scaleX - e.centreX, py = y * e.scaleY - e.centreY;
            ink.Add(px * c - py * s + e.centreX + e.x, px * s + py * c + e.centreY + e.y);
        }
    return ink;
}

// The queued sprites of one group's entries first..last, in queue order.
std::vector<CSpriteEntry> Queued(int group, int first, int last) {
    std::vector<CSpriteEntry> out;
    for (int i = 0; i < SpriteQueueCount(); ++i) {
        const CSpriteEntry& e = SpriteQueueEntry(i);
        // The entry sits in the handle's low 24 bits and the group in the bits above. Both ends of
        // the entry range are included.
        const int entry = int(e.texture & 0xFFFFFF);
        if (int(e.texture >> 24) == group && entry >= first && entry <= last) out.push_back(e);
    }
    return out;
}

// The glyph quads of each string printed into a font group.
std::vector<Box> PrintedStrings(int group) {
    std::vector<Box> out;
    const CFontGroup* g = MainFontGroups().Group(group);
    // A missing group yields no boxes.
    for (int i = 0; g && i < g->stringCount; ++i) {
        const FontStringRecord& s = g->strings[size_t(i)];
        Box box;
        // Each character is six vertices, so character k's quad spans vertices 6k to 6k + 5.
        for (int k = s.firstChar * 6; k < (s.firstChar + s.charCount) * 6; ++k) box.Add(g->vertices[size_t(k)].x, g->vertices[size_t(k)].y);
        out.push_back(box);
    }
    return out;
}

// The screen pixels each glyph of each string printed into a group of the large font inks: the
// texels of the font sheet its quad shows that are not almost clear, through the quad's place
// and size.
std::vector<std::vector<Box>> GlyphInks(const fake::RecordingDevice& device, int group) {
    std::vector<std::vector<Box>> out;
    const CFontGroup* g = MainFontGroups().Group(group);
    // Glyphs are read from the sheet at group 0, entry 80. Without the group or the sheet the
    // result is empty.
    const CTextureEntry* sheet = GetTextureByHandle(MakeTextureHandle(0, 80));
    if (!g || !sheet || !sheet->texture) return out;
    const auto& info = device.textures.at(sheet->texture->Id().value);
    for (int s = 0; s < g->stringCount; ++s) {
        const FontStringRecord& record = g->strings[size_t(s)];
        std::vector<Box>& glyphs = out.emplace_back();
        for (int c = record.firstChar; c < record.firstChar + record.charCount; ++c) {
            Box quad, uv;
            for (int k = 0; k < 6; ++k) {
                const gfx::VertexScreen& v = g->vertices[size_t(c * 6 + k)];
                quad.Add(v.x, v.y);
                // The quad's u and v are scaled into texel units of the sheet.
                uv.Add(v.u * float(info.width), v.v * float(info.height));
            }
            // The quad shows the texels from half a texel inside its u and v range.
            const int tx0 = int(std::lround(uv.x0 - 0.5f)), tx1 = int(std::lround(uv.x1 + 0.5f));
            const int ty0 = int(std::lround(uv.y0 - 0.5f)), ty1 = int(std::lround(uv.y1 + 0.5f));
            // Widening by half a texel and rounding gives whole texel edges. For example, u from
            // 10.5 to 17.5 reads texels 10 to 17, eight in all, and a 16-pixel-wide quad then maps
            // 2 pixels to each texel.
            const float sx = (quad.x1 - quad.x0) / float(tx1 - tx0), sy = (quad.y1 - quad.y0) / float(ty1 - ty0);
            Box& ink = glyphs.emplace_back();
            for (int y = ty0; y < ty1; ++y)
                for (int x = tx0; x < tx1; ++x)
                    if (info.rgba[(size_t(y) * size_t(info.width) + size_t(x)) * 4 + 3] > 16) {
                        // Each inked texel adds its two corners, placed within the quad, as InkOf
                        // does for sprites but without turning.
                        ink.Add(quad.x0 + float(x - tx0) * sx, quad.y0 + float(y - ty0) * sy);
                        ink.Add(quad.x0 + float(x - tx0 + 1) * sx, quad.y0 + float(y - ty0 + 1) * sy);
                    }
        }
    }
    return out;
}

// Menu test fixture that also holds the input steps used to run a screen through its intro.
class LabelBoxes : public MenuScene {
protected:
    void SetUp() override {
        // The four texture groups are loaded before the menu scene sets itself up.
        LoadGroups({0, menu_art::kMenuGroup, menu_art::kSelectGroup, 112});
        MenuScene::SetUp();
    }
    // Measures a queued sprite's ink against this fixture's recording device.
    Box Ink(const CSpriteEntry& e) const { return InkOf(device, e); }
    // A select screen entered, stepped with nothing held past its intro, and drawn.
    template <class Screen>
    void DrawPastIntro() {
        Screen::Enter();
        // Every one of the 120 steps releases all input before the update, so the screen runs
        // through its intro with nothing held.
        for (int step = 0; step < 120; ++step) {
            steps.Release();
            Screen::Update();
        }
        // DrawSpriteQueue runs before the screen's own Draw, the order every test here keeps
        // before reading the queue.
        DrawSpriteQueue();
        Screen::Draw();
    }

    MenuSteps steps;
};

TEST_F(LabelBoxes, WheelMenuItemsAreWholeOnScreenAndCaptionLettersKeepToTheirCells) {
    // Each menu pairs its scene's enter function, the wheel screen it drives, and the art table
    // naming its item sprites and texts.
    struct Menu {
        void (*enter)();
        CWheelMenuScreen* screen;
        const menu_art::WheelMenuItems& items;
    };
    const Menu kMenus[] = {
        {CMainMenuBScene::Enter, WheelMenuScreen(3), menu_art::kMainMenuItems},
        {CSettingsMenuBScene::Enter, WheelMenuScreen(5), menu_art::kSettingsMenuItems},
        {CTrialMenuBScene::Enter, WheelMenuScreen(38), menu_art::kTrialMenuItems},
        {CReplayMenuBScene::Enter, WheelMenuScreen(40), menu_art::kReplayMenuItems},
        {CNetMenuBScene::Enter, &NetMenuScreen(), menu_art::kNetworkMenuItems},
    };
    std::vector<float> letterHeights;
    for (const Menu& m : kMenus) {
        m.enter();
        CWheelMenuScreen& screen = *m.screen;
        // Each item is put under the cursor with no turn in progress, so it is drawn at rest and
        // exactly one sprite of it is queued.
        for (int item = 0; item < screen.wheel.count; ++item) {
            screen.wheel.cursor = item;
            screen.wheel.turn = 0;
            DrawSpriteQueue();
            DrawSpriteMenuScene(screen);
            const int sprite = m.items.firstSprite + item;
            const auto chosen = Queued(menu_art::kMenuGroup, sprite, sprite);
            ASSERT_EQ(chosen.size(), 1u) << m.items.texts[size_t(item)];
            const Box ink = Ink(chosen[0]);
            EXPECT_FALSE(ink.Empty()) << m.items.texts[size_t(item)];
            EXPECT_TRUE(ink.Inside(kScreen)) << m.items.texts[size_t(item)] << " inks " << ink;
        }

        // The caption: each letter within its cell (up to the next letter, down to the next line),
        // so that letters and lines never touch.
        const auto letters = Queued(menu_art::kMenuGroup, menu_art::kCaptionLetters, menu_art::kCaptionLetters + 25);
        ASSERT_FALSE(letters.empty());
        // The distinct y values of the caption letters are its lines, and there must be exactly
        // two.
        std::vector<float> lines;
        for (const CSpriteEntry& e : letters)
            if (std::find(lines.begin(), lines.end(), e.y) == lines.end()) lines.push_back(e.y);
        ASSERT_EQ(lines.size(), 2u);
        // The pitch is the x step between the first two letters, and the line gap the y step
        // between the lines. The last letter of a line has no right neighbour, so its cell is one
        // pitch wide.
        const float pitch = letters[1].x - letters[0].x, lineGap = lines[1] - lines[0];
        for (size_t i = 0; i < letters.size(); ++i) {
            const CSpriteEntry& e = letters[i];
            const bool lastOfLine = i + 1 == letters.size() || letters[i + 1].y != e.y;
            const Box cell{e.x, e.y, lastOfLine ? e.x + pitch : letters[i + 1].x, e.y + lineGap};
            const Box ink = Ink(e);
            // The cell loses one pixel at its right and bottom, so a letter filling its whole cell
            // would touch its neighbour and fail.
            EXPECT_TRUE(ink.Inside({cell.x0, cell.y0, cell.x1 - 1, cell.y1 - 1}))
                << "caption letter " << i << " of menu " << m.items.texts[0] << " inks " << ink << " in cell " << cell;
            letterHeights.push_back(ink.y1 - ink.y0);
        }
    }
    // The letter heights are gathered across all five menus, so the spread is checked over every
    // caption together.
    const auto [low, high] = std::minmax_element(letterHeights.begin(), letterHeights.end());
    EXPECT_LE(*high - *low, 1) << "every caption letter the same height";
}

TEST_F(LabelBoxes, MachineCourseAndVariantNamesAreWholeOnScreen) {
    DrawPastIntro<CMachineSelectScene>();
    // Stage 1 is where the check starts, after the intro; all 15 machine names are queued there.
    ASSERT_EQ(MachineSelectState().stage, 1);
    const auto names = Queued(menu_art::kSelectGroup, menu_art::kMachineNames, menu_art::kMachineNames + 14);
    ASSERT_EQ(names.size(), 15u);
    // Each failing name is reported by the low byte of its texture handle.
    for (const CSpriteEntry& e : names) EXPECT_TRUE(Ink(e).Inside(kScreen)) << "machine name " << (e.texture & 0xFF);

    DrawPastIntro<CCourseSelectScene>();
    ASSERT_EQ(CourseSelectState().stage, 1);
    const auto courses = Queued(menu_art::kSelectGroup, menu_art::kCourseNames, menu_art::kCourseNames + 11);
    ASSERT_EQ(courses.size(), 12u);
    for (const CSpriteEntry& e : courses) EXPECT_TRUE(Ink(e).Inside(kScreen)) << "course name " << (e.texture & 0xFF);
    CCourseSelectScene::Leave();
}

TEST_F(LabelBoxes, RecordLabelsEndBeforeTheirTimesAndSettingNamesBeforeTheirValues) {
    CRecordsScreen::Enter();
    DrawSpriteQueue();
    CRecordsScreen::Draw();
    // Entries 6 to 20 of group 112 are the record labels, and exactly ten of them are queued.
    const auto labels = Queued(112, 6, 20);
    ASSERT_EQ(labels.size(), 10u) << "five race and five lap entries";
    const std::vector<Box> times = PrintedStrings(RecordsScreenState().groups[1]);
    ASSERT_FALSE(times.empty());
    // Every label must end left of the first printed time's left edge.
    for (const CSpriteEntry& e : labels) EXPECT_TRUE(Ink(e).Inside({0, 0, times[0].x0, kScreenH})) << Ink(e);
    CRecordsScreen::Leave();

    // The sound screen's rows: course names end before the line between names and values, the
    // values before the screen's edge.
    CSoundSettingsBScene::Enter();
    DrawSpriteQueue();
    CSoundSettingsBScene::Draw();
    // The state of settings screen 11 gives the font group its rows are printed into.
    const CSettingsScreenState& s = *SettingsScreenState(11);
    const std::vector<Box> printed = PrintedStrings(s.fontGroup);
    ASSERT_GE(printed.size(), 20u) << "ten names, EXIT and ten values";
    for (const Box& text : printed) {
        // A string starting left of the divider is a name and must end at the divider. Any other
        // string is a value and may reach the screen's right edge.
        const bool name = text.x0 < front_end_pictures::kSettingsDividerX;
        EXPECT_TRUE(text.Inside({0, 0, name ? float(front_end_pictures::kSettingsDividerX) : kScreenW, kScreenH})) << text;
    }
    CSoundSettingsBScene::Leave();
}

TEST_F(LabelBoxes, SettingLettersNeverRunIntoEachOther) {
    GameOptions().SetPlayerOnlyFlag(0);  // "ALL MACHINES"
    for (const int scene : {9, 11}) {  // display and sound
        // The scene is made current, then entered and drawn through its own handlers.
        SceneState().current = scene;
        SceneHandlersFor(scene).enter();
        DrawSpriteQueue();
        SceneHandlersFor(scene).draw();
        const auto strings = GlyphInks(device, SettingsScreenState(scene)->fontGroup);
        // At least eight strings must be printed on each screen.
        ASSERT_GE(strings.size(), 8u);
        for (const std::vector<Box>& glyphs : strings) {
            // Within a string, each glyph's ink must end at or before the next glyph's ink starts.
            // Touching passes; overlap fails.
            for (size_t i = 0; i + 1 < glyphs.size(); ++i) {
                EXPECT_LE(glyphs[i].x1, glyphs[i + 1].x0)
                    << "screen " << scene << ": glyph " << i << " inks " << glyphs[i] << ", the next " << glyphs[i + 1];
            }
        }
        SceneHandlersFor(scene).leave();
    }
}

TEST_F(LabelBoxes, NameLettersStayInsideTheirCharacterBoxes) {
    // Eight letters fill all eight character boxes.
    GameOptions().SetPlayerName("KWNMKWNM");
    SceneState().current = 26;
    CNameInputBScene::Enter();
    DrawSpriteQueue();
    CNameInputBScene::Draw();
    // All eight boxes are the same sprite entry, queued once per character. Box k pairs with glyph
    // k in queue order.
    const auto cells = Queued(menu_art::kMenuGroup, front_end_pictures::kNameCell, front_end_pictures::kNameCell);
    const auto strings = GlyphInks(device, NameInputScene().fontGroups[0]);
    ASSERT_EQ(cells.size(), 8u);
    ASSERT_EQ(strings.size(), 1u);
    ASSERT_EQ(strings[0].size(), 8u);
    constexpr float kFrame = 2;  // the box's drawn edge, which the letter leaves clear
    for (size_t k = 0; k < 8; ++k) {
        const Box box = Ink(cells[k]);
        // Only the sides are narrowed by the frame; a letter may reach the box's top and bottom
        // ink edges.
        EXPECT_TRUE(strings[0][k].Inside({box.x0 + kFrame, box.y0, box.x1 - kFrame, box.y1}))
            << "letter " << k << " inks " << strings[0][k] << " in the box " << box;
    }
    CNameInputBScene::Leave();
}

TEST_F(LabelBoxes, PressStartBoxHidesWhatLiesBehindItsPrompt) {
    CPressStartBScene::Enter();
    // The box is drawn after 60 updates.
    for (int step = 0; step < 60; ++step) CPressStartBScene::Update();
    DrawSpriteQueue();
    CPressStartBScene::Draw();
    const auto frame = Queued(menu_art::kMenuGroup, menu_art::kPromptFrame, menu_art::kPromptFrame);
    const auto prompt = Queued(menu_art::kMenuGroup, menu_art::kPromptText, menu_art::kPromptText);
    ASSERT_EQ(frame.size(), 1u);
    ASSERT_EQ(prompt.size(), 1u);
    // The prompt's ink must lie within the box's ink.
    EXPECT_TRUE(Ink(prompt[0]).Inside(Ink(frame[0]))) << Ink(prompt[0]);
    const auto& info = device.textures.at(GetTextureByHandle(frame[0].texture)->texture->Id().value);
    // Every texel of the box's texture must be fully opaque, so nothing behind it shows through
    // anywhere in the box.
    for (size_t i = 3; i < info.rgba.size(); i += 4) ASSERT_EQ(info.rgba[i], 255) << "texel " << i / 4 << " of the box";
}

// The race's result table on a 640x480 screen, as the race screen draws it.
class ResultTableBoxes : public race_test::RaceScreenTest {
protected:
    // The device is declared before the scoped binding, so it already exists when the binding
    // takes its address.
    ResultTableBoxes() : device(640, 480), scoped(&device) {}
    void SetUp() override {
        RaceScreenTest::SetUp();
        // The working directory moves to the game data directory's parent so the archive loads
        // from there. TearDown puts it back.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(GameDataDir().parent_path());
        // The screen size is forced to 640x480 for the table's layout and restored in TearDown.
        savedWidth_ = ScreenWidth, savedHeight_ = ScreenHeight;
        ScreenWidth = 640, ScreenHeight = 480;
        ASSERT_TRUE(LoadTextureArchive(hud::kGroup));
        ASSERT_TRUE(CreateFontGroupRenderers());
    }
    // Undoes SetUp in reverse: font renderers, queued sprites, texture groups, screen size, then
    // the working directory.
    void TearDown() override {
        ReleaseFontGroupRenderers();
        PresentSpriteQueue();
        ReleaseAllTextureGroups();
        ScreenWidth = savedWidth_, ScreenHeight = savedHeight_;
        std::filesystem::current_path(previous_);
        RaceScreenTest::TearDown();
    }
    fake::RecordingDevice device;
    ScopedRenderDevice scoped;
    std::filesystem::path previous_;
    int savedWidth_ = 0, savedHeight_ = 0;
};

TEST_F(ResultTableBoxes, EveryNameAndPictureEndsBeforeTheNextColumn) {
    Enter(kSceneRace, 4, 2, kGameEightCars, kRaceSingle);
    CRaceState& r = RaceState();
    // The race is forced into its results phase with the table counter at 0.
    r.phase = kRaceResults;
    r.fadeColour = 0xFFFFFFFF;
    r.tableCounter = 0;
    // Every machine in a row once, and every computer driver's name label with it.
    for (int machines = 0; machines < 15; machines += 7) {
        for (int slot = 0; slot < kRaceSlots; ++slot) {
            // The machines variable takes 0, 7 and 14, so with the eight rows expected the types
            // run 0–7, 7–14, then 14 and 0–6. All 15 machines are drawn.
            r.carTypes[size_t(slot)] = (machines + slot) % 15;
            // The local slot keeps its own name; every other slot gets its machine's driver name.
            if (slot != LocalSlot())
                std::snprintf(Racers()[size_t(slot)].GetCar().name, sizeof(CCar::name), "%s", DriverName(r.carTypes[size_t(slot)]));
        }
        PresentSpriteQueue();
        DrawRaceScene();
        const auto labels = Queued(hud::kGroup, hud::kDriverLabel0, hud::kPlayerLabel);
        const auto pictures = Queued(hud::kGroup, hud::kMachinePicture0, hud::kMachinePicture0 + 14);
        const auto machineNames = Queued(hud::kGroup, hud::kMachineName0, hud::kMachineName0 + 14);
        const auto points = Queued(hud::kGroup, hud::kTimeDigit0, hud::kTimeDigit0 + 9);
        ASSERT_EQ(labels.size(), 8u) << "each racer's name label";
        ASSERT_EQ(pictures.size(), 8u);
        ASSERT_EQ(machineNames.size(), 8u);
        for (size_t row = 0; row < pictures.size(); ++row) {
            const float y = pictures[row].y;
            // The row's points start at the leftmost digit within one pixel of the row's y. With
            // no such digit, the screen's right edge bounds the machine name.
            float pointsX = kScreenW;
            for (const CSpriteEntry& p : points)
                if (std::abs(p.y - y) < 1) pointsX = std::min(pointsX, p.x);
            const Box picture = InkOf(device, pictures[row]), name = InkOf(device, machineNames[row]);
            // Each row is 41 pixels tall from the picture's y. The picture must end where the
            // machine name starts, and the name before the points. Rows are paired across lists by
            // queue order.
            EXPECT_TRUE(picture.Inside({pictures[row].x, y, machineNames[row].x, y + 41})) << "car picture " << picture;
            EXPECT_TRUE(name.Inside({machineNames[row].x, y, pointsX, y + 41})) << "machine name " << name;
            const Box racer = InkOf(device, labels[row]);
            EXPECT_FALSE(racer.Empty());
            // The racer's label must end before the car picture's ink begins.
            EXPECT_TRUE(racer.Inside({labels[row].x, y, picture.x0, y + 41})) << "racer's name " << racer;
        }
    }
}

TEST_F(ResultTableBoxes, PlusAndPointsLabelsStandOnTheLineOfTheFigures) {
    Enter(kSceneRace, 4, 2, kGameEightCars, kRaceSingle);
    CRaceState& r = RaceState();
    r.fadeColour = 0xFFFFFFFF;
    r.tableCounter = 0;
    // The results table and the standings table are each drawn and checked.
    for (const int phase : {kRaceResults, kRaceStandings}) {
        r.phase = phase;
        PresentSpriteQueue();
        DrawRaceScene();
        const auto figures = Queued(hud::kGroup, hud::kTimeDigit0, hud::kTimeDigit0 + 9);
        const auto labels = Queued(hud::kGroup, hud::kPointsLabel, hud::kPlus);
        ASSERT_FALSE(figures.empty());
        ASSERT_FALSE(labels.empty());
        // The vertical middle of a sprite's ink, used to compare labels with figures.
        auto middle = [&](const CSpriteEntry& e) {
            const Box ink = InkOf(device, e);
            return (ink.y0 + ink.y1) / 2;
        };
        for (const CSpriteEntry& label : labels) {
            for (const CSpriteEntry& figure : figures) {
                // Only figures within one pixel of the label's y count as its row. Their ink
                // middles must match the label's within a pixel.
                if (std::abs(figure.y - label.y) >= 1) continue;
                EXPECT_NEAR(middle(label), middle(figure), 1.0f)
                    << "phase " << phase << ": label " << (label.texture & 0xFFFFFF) << " in the row at " << label.y;
            }
        }
    }
}

}  // namespace
