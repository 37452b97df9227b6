#include "platform/native/links.h"

#include <sys/wait.h>

#include <thread>

#include "base/process/process.h"
#include "base/text/unicode.h"
#include "base/url.h"

namespace tovu::platform::native {

bool launch_link_opener(std::string_view program, const std::string& url) {
  process::Command command;
  command.program = std::string(program);
  command.arguments = {url};
  command.environment = process::copy_environment(
      {"PATH", "HOME", "LANG", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
       "XDG_CURRENT_DESKTOP", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "BROWSER"});
  command.input = process::NoInput{};
  command.output = process::Discard{};
  command.error = process::Discard{};
  auto child = process::spawn(command);
  if (!child) return false;
  const pid_t pid = child->pid();
  child->release();
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return true;
}

Result<void> open_external_link(std::string_view text, const LinkLauncher& launch) {
  auto parsed = url::parse(text);
  if (!parsed) return fail("链接地址无效");
  const bool allowed_scheme = parsed->scheme == "http" || parsed->scheme == "https" || parsed->scheme == "mailto";
  if (!allowed_scheme || !parsed->username.empty() || !parsed->password.empty() || text::has_control(text)) {
    return fail("仅支持网页与邮件链接");
  }
  if (!launch(kLinkOpener, parsed->href())) return fail("无法打开默认浏览器");
  return {};
}

}  // namespace tovu::platform::native
