// The settings screens' backdrops, the name entry's panels, cells, labels and cursors, the replay
// lists' backgrounds, the showroom's frame and name strip, and the network screens' pictures.

#include "content/front_end_art.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "content/font_rasterizer.h"
#include "layouts/front_end_pictures.h"
#include "layouts/network_pictures.h"

namespace content {

namespace {

namespace art = front_end_pictures;

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kGold{250, 200, 60, 255};
constexpr Rgba kDeep{6, 10, 34, 255};
constexpr Rgba kNavy{24, 40, 96, 255};
// Faint enough that the rows a list rests at alpha 0x2F stand out from the ruling.
constexpr Rgba kLine{120, 160, 255, 36};

// Faint horizontal lines every 33 pixels, like a form to fill in.
void RuledLines(Image& image, int from, int step) {
    // Draws one-pixel rows of kLine from `from` to the bottom, every `step` rows: the settings
    // pieces use 33 from row 6, the network backdrop 26.
    for (int y = from; y < image.Height(); y += step) image.FillRect(0, y, image.Width(), 1, kLine);
}

Image SettingsTitle(const FontRasterizer& font, std::string_view title) {
    // The 32-pixel title on baseline 62 stays above the gold rule on rows 70 to 72, and "OPTION"
    // sits above it on baseline 28.
    Image image(512, 128);
    image.Gradient(0, 0, 512, 128, kNavy, {14, 22, 60, 255});
    image.FillRect(0, 70, 512, 3, kGold);
    font.Draw(image, "OPTION", 48, 28, 16, {190, 200, 240, 255});
    font.Draw(image, title, 48, 62, 32, kGold);
    return image;
}

Image SettingsShared(int piece) {
    // piece must be 0, 1 or 2, since it indexes these sizes directly.
    constexpr int kSizes[3][2] = {{128, 128}, {512, 512}, {128, 512}};
    const int w = kSizes[piece][0], h = kSizes[piece][1];
    Image image(w, h);
    // Piece 0 repeats the title's band and rule without text; pieces 1 and 2 are the ruled field,
    // and only the 512-wide piece 1 gets the divider.
    if (piece == 0) {
        image.Gradient(0, 0, w, h, kNavy, {14, 22, 60, 255});
        image.FillRect(0, 70, w, 3, kGold);
        return image;
    }
    image.Gradient(0, 0, w, h, {14, 22, 60, 255}, kDeep);
    RuledLines(image, 6, 33);
    if (piece == 1) image.FillRect(art::kSettingsDividerX, 0, 2, h, {250, 200, 60, 90});  // between names and values
    return image;
}

// The name entry as one 640 x 480 picture, cut into its two panels.
Image NameEntryPicture(const FontRasterizer& font) {
    Image image(640, 480);
    image.Gradient(0, 0, 640, 480, {30, 20, 70, 255}, kDeep);
    font.DrawCentred(image, "ENTER YOUR NAME", 0, 30, 640, 50, 30, kGold, true);
    // The band covers rows 232 to 273, so the gold rows at 231 and 274 sit just outside it.
    image.Gradient(0, 232, 640, 42, {50, 70, 150, 255}, {20, 30, 80, 255});  // the wheel's band
    image.FillRect(0, 231, 640, 1, kGold);
    image.FillRect(0, 274, 640, 1, kGold);
    font.DrawCentred(image, "LEFT / RIGHT: CHARACTER   UP / DOWN: DEL - ADD - END", 0, 330, 640, 24, 14,
                     {190, 200, 240, 255}, false);
    return image;
}

Image Label(const FontRasterizer& font, std::string_view text) {
    Image image(32, 22);
    // At alpha 230 the panel behind shows faintly through the label.
    image.Gradient(0, 0, 32, 22, {90, 60, 20, 230}, {40, 25, 5, 230});
    font.DrawCentred(image, text, 0, 0, 32, 22, 13, kWhite, true);
    return image;
}

Image Outline(int w, int h, Rgba colour, Rgba fill) {
    // The image starts filled with fill and gets a 2-pixel border in colour; the cursor passes a
    // fully transparent fill, so only its border shows.
    Image image(w, h, fill);
    image.Outline(0, 0, w, h, 2, colour);
    return image;
}

Image Caret() {
    Image image(128, 80);
    const int x = art::kNameCaretMarkX, y = art::kNameCaretMarkY;
    // Row r spans 2r + 2 pixels from x + 11 - r: row 0 covers columns x + 11 and x + 12, row 7
    // covers x + 4 to x + 19, so the peak points up and is centred between x + 11 and x + 12.
    for (int row = 0; row < 8; ++row) image.FillRect(x + 11 - row, y + row, 2 * row + 2, 1, kGold);  // a peak
    return image;
}

Image ReplayListPicture(const FontRasterizer& font, bool ghost) {
    Image image(640, 480);
    image.Gradient(0, 0, 640, 480, ghost ? Rgba{20, 60, 50, 255} : Rgba{60, 30, 70, 255}, kDeep);
    font.DrawCentred(image, ghost ? "GHOST SELECT" : "REPLAY SELECT", 0, 24, 640, 50, 30, kGold, true);
    // The ten bands lie 30 pixels apart from y 87. Each is 26 rows tall and starts 2 rows down,
    // leaving 4-row gaps. Even rows are brighter (alpha 34 against 18), and row 9 covers 359 to
    // 384.
    for (int row = 0; row < 10; ++row) {
        const int y = 87 + 30 * row;
        image.FillRect(60, y + 2, 540, 26, row % 2 ? Rgba{255, 255, 255, 18} : Rgba{255, 255, 255, 34});
    }
    font.DrawCentred(image, "LEFT / RIGHT: PAGE", 380, 424, 240, 24, 14, {190, 200, 240, 255}, false);
    return image;
}

// The showroom's frame as one 640 x 480 picture: a bar at the top and a floor glow at the bottom;
// the middle stays clear for the machines. The keys stand in two lines at the bar's right end,
// clear of the title.
Image ShowroomFrame(const FontRasterizer& font) {
    Image image(640, 480);
    image.Gradient(0, 0, 640, 68, {20, 30, 80, 240}, {10, 15, 40, 220});
    image.FillRect(0, 68, 640, 3, kGold);
    font.Draw(image, "GARAGE", 16, 50, 34, kGold);
    // Each help line ends at x 628 because it starts at that edge less its measured width at size
    // 12; the two baselines are 28 and 48.
    constexpr int kHelpRight = 628, kHelpSize = 12;
    constexpr std::string_view kHelp[] = {"LEFT / RIGHT: TURN   Z + LEFT / RIGHT: VIEW", "S: BOOST   X: TRANSFORM"};
    for (size_t line = 0; line < std::size(kHelp); ++line)
        font.Draw(image, kHelp[line], kHelpRight - font.TextWidth(kHelp[line], kHelpSize), 28 + 20 * int(line), kHelpSize,
                  {190, 200, 240, 255});
    // Rows 350 to 479 fade from clear to alpha 200, the same rows BuildFrontEndPictures cuts out
    // as the bottom pieces.
    image.Gradient(0, 350, 640, 130, {10, 15, 40, 0}, {10, 15, 40, 200});
    return image;
}

// The strip behind the machine's name: opaque, so that a machine turning its nose or tail
// towards the camera passes behind the name instead of through it.
Image NameStrip(int w) {
    Image image(w, 68);
    image.Gradient(0, 0, w, 68, {12, 18, 48, 255}, {8, 12, 32, 255});
    image.FillRect(0, 0, w, 2, kGold);
    return image;
}

namespace net = network_pictures;

// The network screens' backdrop as one 640 x 480 picture: a title band and a ruled field.
Image NetworkPicture(const FontRasterizer& font, bool lobby) {
    Image image(640, 480);
    image.Gradient(0, 0, 640, 480, lobby ? Rgba{10, 40, 60, 255} : Rgba{16, 50, 40, 255}, kDeep);
    // The title band ends 12 rows above kBackdropTopHeight and its gold rule takes the next 3. The
    // ruling starts 4 rows below kBackdropTopHeight, so the rows between stay plain.
    image.Gradient(0, 0, 640, net::kBackdropTopHeight - 12, {20, 70, 90, 255}, {10, 30, 50, 255});
    image.FillRect(0, net::kBackdropTopHeight - 12, 640, 3, kGold);
    font.Draw(image, lobby ? "LOBBY" : "NETWORK", lobby ? 440 : 380, 52, 32, kGold);
    RuledLines(image, net::kBackdropTopHeight + 4, 26);
    return image;
}

Image TextSprite(const FontRasterizer& font, std::string_view text, int w, int h, Rgba top, Rgba bottom) {
    Image image(w, h);
    image.Gradient(0, 0, w, h, top, bottom);
    image.Outline(0, 0, w, h, 1, {255, 255, 255, 120});
    // For h 24 this starts at 18, then falls until the text fits w less 8, stopping at 10;
    // DrawCentred shrinks further only if the text is still wider than w less 2.
    int size = h * 3 / 4;  // as large as fits
    while (size > 10 && font.TextWidth(text, size) > w - 8) --size;
    font.DrawCentred(image, text, 0, 0, w, h, size, kWhite, true);
    return image;
}

void AddNetworkPictures(const FontRasterizer& font, std::vector<Image>& pictures) {
    const Image backdrop = NetworkPicture(font, false);
    // The backdrop is cut into four pieces at x 512 and at kBackdropTopHeight, the lobby into two
    // at x 512 at full height.
    const int top = net::kBackdropTopHeight, rest = 480 - net::kBackdropTopHeight;
    pictures.push_back(backdrop.Region(0, 0, 512, top));
    pictures.push_back(backdrop.Region(512, 0, 128, top));
    pictures.push_back(backdrop.Region(0, top, 512, rest));
    pictures.push_back(backdrop.Region(512, top, 128, rest));
    const Image lobby = NetworkPicture(font, true);
    pictures.push_back(lobby.Region(0, 0, 512, 480));
    pictures.push_back(lobby.Region(512, 0, 128, 480));

    const Rgba blue{40, 70, 150, 220}, navy{10, 20, 60, 220}, red{150, 30, 30, 220}, wine{60, 10, 10, 220};
    // The push order here continues the numbering: messages, failure messages, race options,
    // machine names, the empty tag, room labels, then the slot bar.
    for (const char* text : {"HOSTING A RACE ...", "CONNECTING ..."})
        pictures.push_back(TextSprite(font, text, net::kMessageWidth, net::kMessageHeight, blue, navy));
    for (const char* text : {"CANNOT HOST A RACE", "CANNOT CONNECT"})
        pictures.push_back(TextSprite(font, text, net::kMessageWidth, net::kMessageHeight, red, wine));
    for (std::string_view text : net::kRaceOptionTexts)
        pictures.push_back(TextSprite(font, text, 160, 24, {60, 60, 90, 200}, {20, 20, 40, 200}));
    for (std::string_view text : menu_art::kMachineNameTexts)
        pictures.push_back(TextSprite(font, text, net::kTagWidth, net::kTagHeight, {90, 40, 30, 220}, {40, 10, 10, 220}));
    pictures.push_back(TextSprite(font, "-", 24, net::kTagHeight, {40, 40, 40, 160}, {20, 20, 20, 160}));
    for (std::string_view text : net::kRoomLabelTexts)
        pictures.push_back(TextSprite(font, text, net::kLabelWidth, net::kLabelHeight, {30, 80, 110, 230}, {10, 30, 50, 230}));
    // A faint bar with a brighter 1-pixel border and no text.
    Image bar(net::kSlotBarWidth, net::kLabelHeight);
    bar.Gradient(0, 0, net::kSlotBarWidth, net::kLabelHeight, {255, 255, 255, 70}, {255, 255, 255, 20});
    bar.Outline(0, 0, net::kSlotBarWidth, net::kLabelHeight, 1, {255, 255, 255, 160});
    pictures.push_back(std::move(bar));
}

}  // namespace

// Collects every picture in a fixed order and names them prefix plus consecutive numbers from
// art::kSettingsTitles, so the push order is the numbering. Adding, removing or reordering a
// picture shifts every later number, and the final check throws std::logic_error unless the count
// ends exactly at net::kEntriesEnd.
std::vector<TextureAsset> BuildFrontEndPictures(const FontRasterizer& font, const std::string& prefix) {
    std::vector<Image> pictures;
    for (std::string_view title : art::kSettingsTitleTexts) pictures.push_back(SettingsTitle(font, title));
    for (int piece = 0; piece < 3; ++piece) pictures.push_back(SettingsShared(piece));

    const Image name = NameEntryPicture(font);
    // Each 640-wide picture is kept as a 512-wide left piece and a 128-wide right piece, which
    // together cover the whole width.
    pictures.push_back(name.Region(0, 0, 512, 480));
    pictures.push_back(name.Region(512, 0, 128, 480));
    pictures.push_back(Outline(32, 32, kGold, {255, 220, 120, 90}));  // highlight
    pictures.push_back(Label(font, "DEL"));
    pictures.push_back(Label(font, "END"));
    pictures.push_back(Outline(art::kNameCellSize, 30, {160, 180, 255, 255}, {0, 0, 30, 160}));  // cell
    pictures.push_back(Outline(34, 30, {255, 255, 255, 255}, {0, 0, 0, 0}));                       // cursor
    pictures.push_back(Caret());

    for (bool ghost : {true, false}) {
        const Image list = ReplayListPicture(font, ghost);
        pictures.push_back(list.Region(0, 0, 512, 480));
        pictures.push_back(list.Region(512, 0, 128, 480));
    }

    const Image frame = ShowroomFrame(font);
    for (int bottom = 0; bottom < 2; ++bottom) {
        // The top piece takes 72 rows, enough for the 68-row bar and its 3-row gold rule; the
        // bottom piece takes rows 350 to 479, the floor glow.
        const int y = bottom ? 350 : 0, h = bottom ? 130 : 72;
        pictures.push_back(frame.Region(0, y, 512, h));
        pictures.push_back(frame.Region(512, y, 128, h));
    }
    pictures.push_back(NameStrip(512));
    pictures.push_back(NameStrip(128));

    AddNetworkPictures(font, pictures);

    std::vector<TextureAsset> entries;
    int entry = art::kSettingsTitles;
    // entry counts up with each picture and finishes one past the last number used, which is the
    // value the check compares.
    for (Image& picture : pictures) entries.push_back({prefix + std::to_string(entry++), std::move(picture)});
    if (entry != net::kEntriesEnd) throw std::logic_error("front-end pictures do not match their numbering");
    return entries;
}

}  // namespace content
