/*
 * Turns a displayed state into a status item's menu, icon and tooltip, and keeps one process-wide
 * item in step with it. create publishes an item for the initial state; it is live at once or
 * parked until a watcher registers it, when take_waiting promotes it. update compares the new
 * state with the stored one to decide what to redraw. Menu choices and clicks become integer codes
 * that raise hands to the installed callback. The shared slot has no lock, so its users must stay
 * on the main thread.
 */
#include "platform/tray/tray.h"

#include <utility>

#include "platform/tray/icons.h"

namespace tovu::platform::tray {
namespace {

bool english(std::string_view language) { return language == "en"; }

std::string pick(std::string_view language, std::string_view en, std::string_view zh) {
  return std::string(english(language) ? en : zh);
}

native::MenuItem entry(std::string id, std::string label, bool enabled = true) {
  return ::tovu::native::MenuItem{.id = std::move(id), .label = std::move(label), .enabled = enabled};
}

native::MenuItem separator() { return ::tovu::native::MenuItem{.separator = true}; }

// Messages awaiting review count too: open 0 with review 1 is not idle and shows the pending icon.
bool idle(const TrayState& state) { return state.open == 0 && state.review == 0; }

// The displayed fields that the menu shows; counts are not among them.
bool menu_differs(const TrayState& a, const TrayState& b) {
  // Counts reach the menu only through the status text, so a count change that alters that text
  // still causes a rebuild.
  return a.language != b.language || a.status != b.status || a.playing != b.playing || a.paused != b.paused ||
         a.muted != b.muted;
}

// At most one of item and waiting is set. The state is the one last shown, and update measures
// changes against it.
struct Slot {
  std::unique_ptr<::tovu::native::StatusItem> item;
  // Published, but no watcher has it yet; it becomes `item` when one does.
  std::unique_ptr<::tovu::native::StatusItem> waiting;
  ReadyCallback on_ready;
  TrayState state;
  bool isolated = false;
};

// Allocated on first use and never destroyed, so no static destructor tears the item down at
// process exit; release does that explicitly.
Slot& slot() {
  static Slot* s = new Slot();
  return *s;
}

ItemFactory& factory() {
  static ItemFactory* f = new ItemFactory();
  return *f;
}

std::shared_ptr<ActionCallback>& installed_callback() {
  static auto* callback = new std::shared_ptr<ActionCallback>();
  return *callback;
}

void raise(std::optional<int> code) {
  // The local copy of the shared pointer keeps the callback alive while it runs, even if
  // set_item_factory resets the installed one meanwhile.
  auto callback = installed_callback();
  if (code && callback && *callback) (*callback)(*code);
}

}  // namespace

std::string status_text(std::string_view language, const StatusFacts& facts) {
  std::string text;
  // The first matching fact wins, so muting hides pausing, and pausing hides playing. With playing
  // set, open 3 and review 2, the English text is "Speaking · 2 to review"; without playing or any
  // other earlier fact it is "Ready · 3 pending · 2 to review".
  if (facts.temporarily_muted) {
    text = pick(language, "Temporarily muted", "状态：临时静音中");
  } else if (facts.muted) {
    text = pick(language, "Muted", "状态：已静音");
  } else if (facts.paused) {
    text = pick(language, "Paused", "状态：已暂停");
  } else if (facts.playing) {
    text = pick(language, "Speaking", "状态：播报中");
  } else if (facts.hold) {
    // Only the Chinese text carries the hold's own words; English shows a fixed phrase.
    text = english(language) ? std::string("Holding speech") : "状态：" + *facts.hold;
  } else if (facts.open > 0) {
    const std::string n = std::to_string(facts.open);
    text = english(language) ? "Ready · " + n + " pending" : "状态：在场 · " + n + " 条待播";
  } else {
    text = pick(language, "Ready", "状态：在场");
  }
  if (facts.review > 0) {
    const std::string n = std::to_string(facts.review);
    text += english(language) ? " · " + n + " to review" : " · " + n + " 条待确认";
  }
  return text;
}

std::string initial_status(std::string_view language) { return pick(language, "Status: Ready", "状态：就绪"); }

Result<Menu> build_menu(const TrayState& state, bool isolated) {
  const std::string_view l = state.language;
  Menu menu;
  menu.push_back(entry("status", state.status, false));
  menu.push_back(separator());
  menu.push_back(entry("show", isolated ? pick(l, "Open TOVU (isolated test)", "打开 TOVU（隔离测试）")
                                        : pick(l, "Open TOVU", "打开 TOVU")));
  menu.push_back(entry("check", pick(l, "Check messages and speak", "检查消息并播报")));
  // Enabled while paused even if nothing is playing, since otherwise speech could not be resumed
  // from here.
  menu.push_back(entry("pause", state.paused ? pick(l, "Resume speech", "继续播报") : pick(l, "Pause speech", "暂停播报"),
                       state.paused || state.playing));
  menu.push_back(entry("skip", pick(l, "Skip current speech", "跳过当前播报"), state.playing));
  menu.push_back(separator());
  menu.push_back(entry("mute", state.muted ? pick(l, "Unmute and resume speech", "取消静音并恢复播报") : pick(l, "Mute", "静音")));
  ::tovu::native::MenuItem temporary = entry("", pick(l, "Mute temporarily", "临时静音"));
  // The parent entry has an empty id, which menu_action maps to no code; only its three children
  // raise one.
  temporary.children = {entry("mute_30m", pick(l, "For 30 minutes", "30 分钟")),
                        entry("mute_1h", pick(l, "For 1 hour", "1 小时")),
                        entry("mute_today", pick(l, "Until end of today", "直到今天结束"))};
  menu.push_back(std::move(temporary));
  menu.push_back(separator());
  menu.push_back(entry("quit", pick(l, "Quit TOVU", "退出应用")));
  return menu;
}

std::string tooltip(const TrayState& state, bool isolated) {
  const std::string open = std::to_string(state.open);
  if (isolated) return "TOVU QA · " + open;
  if (english(state.language)) return "TOVU · " + state.status + " · " + open + " pending";
  return "TOVU · " + state.status + " · " + open + " 条尚未播完";
}

std::string initial_tooltip(bool isolated) { return isolated ? "TOVU — isolated Service test" : "TOVU"; }

std::optional<int> menu_action(std::string_view id) {
  // These ids must match those in build_menu, because an entry missing here raises nothing when
  // chosen. For example, "mute_1h" gives 7, while "status" gives no code.
  static constexpr std::pair<std::string_view, int> kCodes[] = {
      {"show", 0}, {"check", 1}, {"pause", 2}, {"skip", 3}, {"mute", 5},
      {"mute_30m", 6}, {"mute_1h", 7}, {"mute_today", 8}, {"quit", 9}};
  for (const auto& [name, code] : kCodes) {
    if (name == id) return code;
  }
  return std::nullopt;
}

std::optional<int> icon_action(::tovu::native::ItemClick click) {
  if (click == ::tovu::native::ItemClick::primary) return 0;
  return std::nullopt;
}

Result<::tovu::native::StatusIcon> decode_icon(bool pending) { return decode_png(icon_png(pending)); }

// The watcher took the waiting item (main thread).
void take_waiting() {
  Slot& s = slot();
  if (!s.waiting) return;
  // The item moves into place before on_ready runs, so the callback can already call update. A
  // later registration finds waiting empty and returns early, so on_ready runs once for each
  // parked item.
  s.item = std::move(s.waiting);
  if (s.on_ready) s.on_ready();
}

Result<void> create(std::string_view language, bool isolated, ActionCallback callback, ReadyCallback on_ready) {
  // Set before the steps that can fail, so a failed first create still installs its callback and
  // later calls keep it.
  if (!installed_callback()) installed_callback() = std::make_shared<ActionCallback>(std::move(callback));
  TrayState initial{.language = std::string(language), .status = initial_status(language)};
  auto menu = build_menu(initial, isolated);
  if (!menu) return fail(menu.error());
  auto icon = decode_icon(false);
  if (!icon) return fail(icon.error());
  ::tovu::native::StatusItemSpec spec{.id = std::string(kItemId),
                              .title = "TOVU",
                              .tooltip = initial_tooltip(isolated),
                              .icon = std::move(*icon),
                              .menu = std::move(*menu)};
  ::tovu::native::StatusItemEvents events{.chosen = [](const std::string& id) { raise(menu_action(id)); },
                                  .clicked = [](::tovu::native::ItemClick click) { raise(icon_action(click)); },
                                  .registered = [] { take_waiting(); }};
  std::unique_ptr<::tovu::native::StatusItem> item;
  if (factory()) {
    item = factory()(std::move(spec), std::move(events));
  } else {
    std::string ignored;
    item = ::tovu::native::make_sni_status_item(std::move(spec), std::move(events), &ignored);
  }
  if (!item) return fail(std::string(kUnavailable));
  Slot& s = slot();
  // The previous item is dropped only once a new one exists; the failures above leave it in place.
  s.item.reset();
  s.waiting.reset();
  s.on_ready = std::move(on_ready);
  // The new item was built from this state with the idle icon, so the first update compares
  // against what is really shown.
  s.state = std::move(initial);
  s.isolated = isolated;
  // This failure is not final: the parked item can still become live, and until then update
  // answers kNotReady.
  if (!item->registered()) {
    s.waiting = std::move(item);
    return fail(std::string(kUnavailable));
  }
  s.item = std::move(item);
  return {};
}

Result<void> update(const TrayState& state) {
  Slot& s = slot();
  if (!s.item) return fail(std::string(kNotReady));
  if (menu_differs(s.state, state)) {
    auto menu = build_menu(state, s.isolated);
    if (!menu) return fail(menu.error());
    if (!s.item->set_menu(std::move(*menu))) return fail(std::string(kMenuFailed));
  }
  // Only crossing between idle and pending swaps the icon; open going from 2 to 5 leaves it alone.
  if (idle(state) != idle(s.state)) {
    auto icon = decode_icon(!idle(state));
    if (!icon) return fail(icon.error());
    if (!s.item->set_icon(*icon)) return fail(std::string(kIconUpdateFailed));
  }
  // Stored only after the menu and icon succeeded, so a failure above makes the next update try
  // them again. The tooltip needs no such retry, as it is set on every update that gets this far.
  s.state = state;
  if (!s.item->set_tooltip(tooltip(state, s.isolated))) return fail(std::string(kTooltipUpdateFailed));
  return {};
}

void release() {
  Slot& s = slot();
  s.item.reset();
  s.waiting.reset();
  s.on_ready = nullptr;
  s.state = TrayState{};
}

void set_item_factory(ItemFactory next) {
  factory() = std::move(next);
  // Forgetting the callback lets the next create install its own.
  installed_callback().reset();
}

}  // namespace tovu::platform::tray
