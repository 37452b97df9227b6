// Opening a web or mail link in the user's default program.
//
//   auto opened = platform::native::open_external_link("https://example.com/a b");
//
// Only http, https and mailto URLs without user name or password, given
// without any control character, are opened; the parsed, normalised form
// goes to /usr/bin/xdg-open as its only argument, which is not waited for
// (it is reaped in the background). Failures are the page's own texts.
#ifndef TOVU_PLATFORM_NATIVE_LINKS_H_
#define TOVU_PLATFORM_NATIVE_LINKS_H_

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::platform::native {

inline constexpr std::string_view kLinkOpener = "/usr/bin/xdg-open";

// Starts `program` with the one argument; false when it cannot be started.
using LinkLauncher = std::function<bool(std::string_view program, const std::string& url)>;

// Starts the program detached from the caller and reaps it when it ends.
bool launch_link_opener(std::string_view program, const std::string& url);

Result<void> open_external_link(std::string_view text, const LinkLauncher& launch = launch_link_opener);

}  // namespace tovu::platform::native

#endif  // TOVU_PLATFORM_NATIVE_LINKS_H_
