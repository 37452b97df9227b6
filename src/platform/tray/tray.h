// The status item of the service: what its menu, icon and tooltip show for
// a displayed state, the action code each menu entry and click raises, and
// the main-thread slot that creates the item and keeps it current.
//
//   auto created = platform::tray::create("en", /*isolated=*/false, [](int code) { ... });   // main thread
//   (void)platform::tray::update(state);                                                    // main thread
#ifndef TOVU_PLATFORM_TRAY_TRAY_H_
#define TOVU_PLATFORM_TRAY_TRAY_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TovuNative/status_item.h"
#include "base/error.h"

namespace tovu::platform::tray {

inline constexpr std::string_view kItemId = "tovu-service";
inline constexpr std::string_view kUnavailable = "Native status icon unavailable";
inline constexpr std::string_view kNotReady = "Status icon is not ready";
inline constexpr std::string_view kIconUpdateFailed = "Cannot update status icon";
inline constexpr std::string_view kTooltipUpdateFailed = "Cannot update status tooltip";
inline constexpr std::string_view kMenuFailed = "Cannot construct native status menu";
inline constexpr std::string_view kInvalidImage = "Invalid tray image";
inline constexpr std::string_view kUndecodableImage = "Cannot decode tray image";
inline constexpr std::string_view kInvalidGeometry = "Invalid tray image geometry";

// The displayed state; exactly "en" selects English texts.
struct TrayState {
  std::string language;
  std::string status;
  std::uint64_t open = 0;    // open messages
  std::uint64_t review = 0;  // agent items awaiting confirmation (0 while history is hidden)
  bool playing = false;
  bool paused = false;
  bool muted = false;

  bool operator==(const TrayState&) const = default;
};

// What the status line is made from.
struct StatusFacts {
  bool temporarily_muted = false;
  bool muted = false;
  bool paused = false;
  bool playing = false;
  std::optional<std::string> hold;
  std::uint64_t open = 0;
  std::uint64_t review = 0;
};
std::string status_text(std::string_view language, const StatusFacts& facts);
// The status line before the first update.
std::string initial_status(std::string_view language);

using Menu = std::vector<::tovu::native::MenuItem>;
// The 11 entries with the state's labels and enabled states.
Result<Menu> build_menu(const TrayState& state, bool isolated);
std::string tooltip(const TrayState& state, bool isolated);
std::string initial_tooltip(bool isolated);

// The code a menu entry or a click raises; none for the status line, an
// unknown entry and every click but the primary one.
std::optional<int> menu_action(std::string_view id);
std::optional<int> icon_action(::tovu::native::ItemClick click);

// A PNG image as 8-bit RGBA, whatever its colour type and depth.
Result<::tovu::native::StatusIcon> decode_png(std::span<const std::uint8_t> png);
// The idle or the pending icon, 36 x 36.
Result<::tovu::native::StatusIcon> decode_icon(bool pending);

// ---- the main thread's slot ----
using ActionCallback = std::function<void(int code)>;
using ItemFactory = std::function<std::unique_ptr<::tovu::native::StatusItem>(::tovu::native::StatusItemSpec, ::tovu::native::StatusItemEvents)>;

using ReadyCallback = std::function<void()>;

// Creates the item (the first creation's callback stays for the process).
// Without a watcher on the bus it fails, the item waits published, and
// `on_ready` runs (main thread) once a watcher takes it.
Result<void> create(std::string_view language, bool isolated, ActionCallback callback,
                    ReadyCallback on_ready = nullptr);
// Rebuilds the menu only when a label or enabled state changes and the
// icon only when the item turns idle or pending; the tooltip always.
Result<void> update(const TrayState& state);
// Releases the item.
void release();

// For tests: the facility the next create uses (the session bus's when
// unset), and the installed callback forgotten.
void set_item_factory(ItemFactory factory);

}  // namespace tovu::platform::tray

#endif  // TOVU_PLATFORM_TRAY_TRAY_H_
