#pragma once
// The pictures of the settings screens, the name entry, the replay lists, the showroom and the
// network screens, painted into the menu group after the wheel menus' entries
// (layouts/front_end_pictures.h and layouts/network_pictures.h number them).

#include <string>
#include <vector>

#include "content/content.h"

namespace content {

class FontRasterizer;

// The entries front_end_pictures::kSettingsTitles .. network_pictures::kEntriesEnd - 1 of the menu
// group, in order.
std::vector<TextureAsset> BuildFrontEndPictures(const FontRasterizer& font, const std::string& prefix);

}  // namespace content
