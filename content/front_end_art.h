#pragma once
// The pictures of the settings screens, the name entry, the replay lists and the showroom, painted
// into the menu group after the wheel menus' entries (screens/front_end_pictures.h numbers them).

#include <string>
#include <vector>

#include "content/content.h"

namespace content {

class FontRasterizer;

// The entries front_end_pictures::kSettingsTitles .. kEntriesEnd - 1 of the menu group, in order.
std::vector<TextureAsset> BuildFrontEndPictures(const FontRasterizer& font, const std::string& prefix);

}  // namespace content
