/*
 * Supplies the page's side of the window shell: its policy, the script bridge, and the way
 * commands and events cross it. A call from the page reaches run_command, and bridge_reply shapes
 * the outcome into the object that the script's `invoke` unpacks. Events go the other way, as a
 * small script that calls the bridge's `_emit`.
 */
#include "desktop/page.h"

#include <algorithm>

#include "base/json/write.h"
#include "desktop/agent_control/agent_control.h"
#include "desktop/mcp_setup/manage_mcp.h"

namespace tovu::desktop {

namespace {

// The page's own origin; its commands and events travel as script
// messages, so it connects nowhere.
constexpr std::string_view kPolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
    "connect-src 'none'; object-src 'none'; base-uri 'self'; frame-ancestors 'none'";

constexpr std::string_view kBridge = R"JS((() => {
  if (window.top !== window || location.protocol !== 'tovu:' || location.host !== 'app') return;
  const handler = window.webkit.messageHandlers.tovu;
  const listeners = new Map();
  const shell = {
    platform: 'linux',
    invoke(name, args) {
      const message = {cmd: String(name), args: args === undefined ? {} : args};
      return handler.postMessage(message).then((reply) => {
        if (reply && reply.ok === true) return reply.value;
        // A refusal without a text of its own gets the page's general one.
        const error = reply ? reply.error : null;
        throw typeof error === 'string' && error !== '' ? error : new Error('');
      });
    },
    listen(event, fn) {
      let set = listeners.get(event);
      if (!set) listeners.set(event, set = new Set());
      set.add(fn);
      return () => { set.delete(fn); };
    },
    // The window's own theme variant (its menu strip) follows the page's.
    set_window_theme(dark) {
      const theme = window.webkit.messageHandlers.tovuTheme;
      if (theme) theme.postMessage(Boolean(dark));
    },
    start_dragging() { return Promise.resolve(null); },
    set_dock_visible(flag) { return Promise.resolve(null); },
    _emit(event, payload) {
      const set = listeners.get(event);
      if (!set) return;
      for (const fn of [...set]) {
        try { fn({event, payload}); } catch (error) { console.error(error); }
      }
    },
  };
  Object.defineProperty(window, '__TOVU_SHELL__', {value: Object.freeze(shell)});
})();)JS";

// "zh_CN.UTF-8@x" -> "zh-CN"; nothing for "C", "POSIX" or "".
std::string tag_of(std::string_view locale) {
  // npos is the largest value, so the minimum is the earlier mark, or the whole text when neither
  // occurs. The cut comes before the comparison so that "C.UTF-8" is recognised as "C".
  locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::string tag(locale);
  std::ranges::replace(tag, '_', '-');
  return tag;
}

}  // namespace

std::string_view content_security_policy() { return kPolicy; }

std::string_view bridge_script() { return kBridge; }

bool is_page_uri(std::string_view uri) {
  return uri.starts_with(kPageOrigin) && uri.size() > kPageOrigin.size() && uri[kPageOrigin.size()] == '/';
}

json::Value bridge_reply(const Result<json::Value>& outcome) {
  json::Object reply;
  reply.emplace("ok", outcome.has_value());
  if (outcome) {
    reply.emplace("value", *outcome);
  } else {
    reply.emplace("error", outcome.error().message);
  }
  return json::Value(std::move(reply));
}

// Does nothing in a page that has no bridge. Name and payload are written as JSON, so quotes
// inside them stay within their literals.
std::string page_event_script(std::string_view event, const json::Value& payload) {
  return "window.__TOVU_SHELL__ && window.__TOVU_SHELL__._emit(" + json::write_compact(json::Value(event)) + ", " +
         json::write_compact(payload) + ");";
}

boost::asio::awaitable<Result<json::Value>> run_command(app::commands::Context context, std::string name,
                                                        json::Value args) {
  const app::commands::Command* command = app::commands::find(name);
  if (!command) co_return fail(app::commands::not_found(name));
  // `context` is this call's own copy, so filling the gaps leaves the caller's unchanged.
  if (!context.agent_control) context.agent_control = agent_control_command();
  if (!context.manage_mcp) context.manage_mcp = mcp_setup::page_command;
  co_return co_await app::commands::run(*command, context, args);
}

std::vector<std::string> preferred_languages(const std::function<const char*(const char*)>& getenv) {
  std::vector<std::string> tags;
  auto add = [&](std::string_view locale) {
    std::string tag = tag_of(locale);
    // The first mention keeps its place: LANGUAGE "de:en" with LANG "de_DE.UTF-8" gives de, en,
    // de-DE.
    if (!tag.empty() && std::ranges::find(tags, tag) == tags.end()) tags.push_back(std::move(tag));
  };
  if (const char* list = getenv("LANGUAGE")) {
    std::string_view rest(list);
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      add(rest.substr(0, colon));
      // The last item needs its own case: npos + 1 wraps to 0, which would yield the same rest
      // again and loop forever. Empty items, as in "de::en", are dropped by `add`.
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = getenv(name)) add(value);
  }
  return tags;
}

}  // namespace tovu::desktop
