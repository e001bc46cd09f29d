/*
 * Draws the backdrop as four pieces in a two-by-two grid, each placed and stretched by the layout
 * scale and tinted with colour.
 */
#include "screens/network/network_scenes.h"

#include "layouts/network_pictures.h"
#include "render/sprite_queue.h"

void DrawNetworkBackdrop(uint32_t colour) {
    namespace art = network_pictures;
    const Vec2 scale = LayoutScale();
    // piece, x, y in layout units
    constexpr float kAt[4][2] = {{0, 0}, {512, 0}, {0, art::kBackdropTopHeight}, {512, art::kBackdropTopHeight}};
    for (int piece = 0; piece < 4; ++piece)
        QueueSprite(art::BackdropPiece(piece), kAt[piece][0] * scale.x, kAt[piece][1] * scale.y, scale.x, scale.y, 0,
                    0, 0, colour);
}
