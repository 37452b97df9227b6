// What the window shell serves and injects: the page's origin and content
// policy, the bridge script that gives the page `window.__TOVU_SHELL__`,
// the replies the bridge resolves with, the page's command table, and the
// languages the page is offered.
//
// The bridge, as the page sees it:
//   __TOVU_SHELL__.platform                    "linux"
//   __TOVU_SHELL__.invoke(name, args)          a promise of the command's value;
//                                              rejected with one plain text
//   __TOVU_SHELL__.listen(event, handler)      handler({event, payload}); returns unlisten
//   __TOVU_SHELL__.set_window_theme(dark)      the window's GTK theme variant follows
//   __TOVU_SHELL__.start_dragging(), .set_dock_visible(flag)   do nothing here
#ifndef TOVU_DESKTOP_PAGE_H_
#define TOVU_DESKTOP_PAGE_H_

#include <boost/asio/awaitable.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/commands.h"
#include "app/gui_client/gui_client.h"
#include "base/error.h"
#include "base/json/value.h"

namespace tovu::desktop {

inline constexpr std::string_view kPageScheme = "tovu";
inline constexpr std::string_view kPageOrigin = "tovu://app";
inline constexpr std::string_view kPageEntry = "tovu://app/index.html";

// The Content-Security-Policy header of every page response.
std::string_view content_security_policy();

// The bridge script, run at document start in the page's main frame only.
std::string_view bridge_script();

// Whether `uri` is a document of the page's own origin.
bool is_page_uri(std::string_view uri);

// {"ok": true, "value": …} or {"ok": false, "error": "text"}.
json::Value bridge_reply(const Result<json::Value>& outcome);

// The script that hands a page event to the page's listeners.
std::string page_event_script(std::string_view event, const json::Value& payload);

// Runs one named command of the page; a name not in the table is refused
// as not found. A context without agent session control or agent tool
// setup gets the GUI's (agent_control.h, mcp_setup/manage_mcp.h).
boost::asio::awaitable<Result<json::Value>> run_command(app::commands::Context context, std::string name,
                                                        json::Value args);

// BCP 47 tags from LANGUAGE (a colon list), then LC_ALL, LC_MESSAGES and
// LANG, in that order, without duplicates; "C" and "POSIX" say nothing.
std::vector<std::string> preferred_languages(const std::function<const char*(const char*)>& getenv);

}  // namespace tovu::desktop

#endif  // TOVU_DESKTOP_PAGE_H_
