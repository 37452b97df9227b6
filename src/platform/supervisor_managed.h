// The launch agent of an installed, supervised service: its property list
// (from the installation binding), the fixed copy in
// control/service-agent.plist, starting the job through the supervisor's
// client, and the login item in Library/LaunchAgents of the login home.
// Everything here blocks; callers on the task runtime run it as blocking
// work.
#ifndef TOVU_PLATFORM_SUPERVISOR_MANAGED_H_
#define TOVU_PLATFORM_SUPERVISOR_MANAGED_H_

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/deployment/binding.h"
#include "platform/launch/launch_spec.h"

namespace tovu::platform::supervisor_managed {

inline constexpr std::string_view kAgentPath = "control/service-agent.plist";
inline constexpr std::size_t kAgentLimit = 65536;
inline constexpr std::string_view kLoginItemName = "com.vantorq.tovu.release.service.plist";

// Drives the service manager: true when the command exited with status 0.
class Controller {
 public:
  virtual ~Controller() = default;
  virtual Result<bool> command(const std::vector<std::string>& arguments) = 0;
};

// Runs the supervisor's client program with a deadline (default: the
// build's client and 20 seconds).
class System : public Controller {
 public:
  System();
  System(std::filesystem::path program, std::chrono::milliseconds deadline);
  Result<bool> command(const std::vector<std::string>& arguments) override;

 private:
  std::filesystem::path program_;
  std::chrono::milliseconds deadline_;
};

std::string label(const deployment::Binding& binding);
std::string domain();
std::string target(const deployment::Binding& binding);

Result<std::string> agent_plist(const launch::LaunchSpec& spec, std::string_view label, bool workers);
Result<std::string> bytes(const deployment::Binding& binding);
Result<void> check_definition(const deployment::Binding& binding);

Result<void> start(const launch::LaunchSpec& spec, Controller& controller);
Result<void> start(const launch::LaunchSpec& spec);

Result<void> install_login_item(const launch::LaunchSpec& spec, bool enable);
Result<void> publish_login_item(const std::filesystem::path& home, bool enable, std::string_view label,
                                std::string_view definition);
Result<std::optional<std::string>> read_login_item(const std::filesystem::path& path);
// Takes the binding's job down: bootout, and when that fails, bootstrap of
// its exact definition and bootout again (supervisor_unload.cpp).
Result<void> unload(const deployment::Binding& binding, Controller& controller);

Result<void> write_login_item(const std::filesystem::path& temporary, const std::filesystem::path& final_path,
                              std::string_view bytes, const std::optional<std::string>& expected,
                              const std::filesystem::path& directory);

// The login start on a Linux desktop (supervisor_autostart.cpp): the XDG
// autostart entry of the login home that runs `tovu-supervisor --login` at
// graphical login, which then loads the RunAtLoad definitions of
// Library/LaunchAgents. publish_login_item writes it with the login item
// and removes it with the login item.
inline constexpr std::string_view kAutostartPath = ".config/autostart/tovu-supervisor.desktop";
std::string autostart_entry(const std::filesystem::path& supervisor);
// One argument of a desktop entry's Exec key, quoted and escaped as the
// entry format wants; "%" doubled.
std::string exec_argument(std::string_view argument);
Result<void> publish_autostart(const std::filesystem::path& home, bool enable);

}  // namespace tovu::platform::supervisor_managed

#endif  // TOVU_PLATFORM_SUPERVISOR_MANAGED_H_
