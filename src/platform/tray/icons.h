// The status item's two icons, 36 x 36 RGBA PNG images of a circle of dots:
// idle (white with a dark rim) and pending (light violet).
#ifndef TOVU_PLATFORM_TRAY_ICONS_H_
#define TOVU_PLATFORM_TRAY_ICONS_H_

#include <cstdint>
#include <span>

namespace tovu::platform::tray {

std::span<const std::uint8_t> icon_png(bool pending);

}  // namespace tovu::platform::tray

#endif  // TOVU_PLATFORM_TRAY_ICONS_H_
