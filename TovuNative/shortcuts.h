// The desktop's global hot keys: combinations grabbed on the X display's
// root window, so that they reach the service whatever window has the
// focus. Lives on the main thread; the key events come through the main
// loop.
//
//   auto keys = tovu::native::make_x11_hotkeys([](std::uint32_t id, bool pressed) { ... });
//   if (keys && !keys->grab(id, {kHotKeyControl | kHotKeyAlt, "m"})) { /* taken by another client */ }
#ifndef TOVU_NATIVE_SHORTCUTS_H_
#define TOVU_NATIVE_SHORTCUTS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tovu::native {

inline constexpr std::uint32_t kHotKeyAlt = 1;
inline constexpr std::uint32_t kHotKeyControl = 2;
inline constexpr std::uint32_t kHotKeyShift = 4;
inline constexpr std::uint32_t kHotKeyCommand = 8;  // Super

struct HotKey {
  std::uint32_t modifiers = 0;  // kHotKey* bits
  std::string keysym{};         // the X key symbol's name ("m", "Left", "F5")

  bool operator==(const HotKey&) const = default;
};

// Called with the identifier given to grab() and whether the combination
// went down (true) or up.
using HotKeyEvents = std::function<void(std::uint32_t id, bool pressed)>;

class HotKeys {
 public:
  virtual ~HotKeys() = default;
  // False when the display refuses the combination (another client holds
  // it) or has no key for the symbol; nothing of it stays grabbed then.
  virtual bool grab(std::uint32_t id, const HotKey& key) = 0;
  // False when the identifier is not grabbed.
  virtual bool release(std::uint32_t id) = 0;
};

// The manager on the display named by DISPLAY, held keys reported once
// (the display's auto-repeat is made detectable); null without a display.
// Releasing it ungrabs everything.
std::unique_ptr<HotKeys> make_x11_hotkeys(HotKeyEvents events);

}  // namespace tovu::native

#endif  // TOVU_NATIVE_SHORTCUTS_H_
