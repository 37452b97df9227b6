// The global shortcuts: the settings' five combinations read into
// bindings, checked, registered with the desktop's hot-key manager as a
// whole (the previous list comes back when a step fails), and each press
// handed to the action sink once, however long the keys stay down.
//
//   auto bindings = app::shortcuts::validate(settings.shortcuts);   // any thread
//   app::shortcuts::start(sink);                                    // main thread, then:
//   auto previous = app::shortcuts::apply(*bindings);
#ifndef TOVU_APP_SHORTCUTS_SHORTCUTS_H_
#define TOVU_APP_SHORTCUTS_SHORTCUTS_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TovuNative/shortcuts.h"
#include "base/error.h"
#include "domain/model/settings/shortcuts.h"

namespace tovu::app::shortcuts {

inline constexpr std::string_view kInvalid = "Invalid global shortcut";
inline constexpr std::string_view kNeedsModifier = "A global shortcut requires Control, Command or Alt";
inline constexpr std::string_view kNotDistinct = "Global shortcuts must be distinct";
inline constexpr std::string_view kManagerUnavailable = "Native shortcut manager unavailable";
inline constexpr std::string_view kManagerNotReady = "Native shortcut manager is not ready";
inline constexpr std::string_view kReleaseFailed =
    "Shortcut update failed; previous bindings were restored where possible";

// The actions in index order, and the code a refused combination of each
// answers (also the control layer's error code for it).
inline constexpr std::array<std::string_view, 5> kActions = {"check_and_speak", "toggle_mute", "toggle_pause",
                                                             "skip_current", "replay_last"};
inline constexpr std::array<std::string_view, 5> kConflictCodes = {
    "shortcut_conflict_check_and_speak", "shortcut_conflict_toggle_mute", "shortcut_conflict_toggle_pause",
    "shortcut_conflict_skip_current", "shortcut_conflict_replay_last"};

struct Binding {
  native::HotKey key;
  std::uint32_t id = 0;  // the key's code in the low 16 bits, the modifier bits above
  std::size_t action = 0;

  bool operator==(const Binding&) const = default;
};

// One combination read by the grammar: "+"-separated parts, modifiers
// (Alt/Option, Control/Ctrl, Shift, Command/Cmd/Super/CommandOrControl...)
// first, exactly one key last, case and blanks around parts ignored.
Result<Binding> parse(std::string_view text);

// The bindings of the enabled settings in action order (none when
// disabled), or the first failure.
Result<std::vector<Binding>> validate(const domain::model::settings::ShortcutSettings& settings);

// The text itself when it is one of the conflict codes.
std::optional<std::string_view> conflict_code(std::string_view text);

// ---- the main thread's registry ----
using Sink = std::function<void(std::size_t action)>;
using ManagerFactory = std::function<std::unique_ptr<native::HotKeys>(native::HotKeyEvents)>;

// Installs the event handler (the first sink stays for the process) and
// creates the manager once.
Result<void> start(Sink sink);
// Replaces the registered bindings; answers the previous list.
Result<std::vector<Binding>> apply(const std::vector<Binding>& bindings);
// A key event of the manager.
void handle_event(const Sink& sink, std::uint32_t id, bool pressed);
// Drops the manager (ungrabbing everything) and the bindings.
void stop();

// For tests: the manager the next start creates (the X display's when
// unset), and the installed sink forgotten.
void set_manager_factory(ManagerFactory factory);

}  // namespace tovu::app::shortcuts

#endif  // TOVU_APP_SHORTCUTS_SHORTCUTS_H_
