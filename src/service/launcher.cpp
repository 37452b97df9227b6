#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/deployment/deployment.h"
#include "platform/launch/launch.h"
#include "platform/supervisor_managed.h"
#include "service/service.h"

namespace tovu::service {
namespace {

inline constexpr std::string_view kCannotInitializeLauncher = "Cannot initialize application launcher";
inline constexpr std::string_view kServiceDidNotAnswer = "Service did not answer; inspect status before retrying";

bool socket_answers(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// Makes sure the installed service runs: through its supervisor when the
// binding is supervised, otherwise started directly; then waits until its
// socket answers.
Result<void> ensure_running(const platform::deployment::Binding& binding) {
  const platform::launch::LaunchSpec spec = binding.spec();
  const std::filesystem::path socket = spec.data_dir / kSocketPath;
  if (socket_answers(socket)) return {};
  if (binding.supervised) {
    if (auto started = platform::supervisor_managed::start(spec); !started) return fail(started.error());
  } else {
    auto command = spec.command();
    if (!command) return fail(command.error());
    if (!binding.workers) command->arguments.push_back("--no-workers");
    auto child = process::spawn(*command);
    if (!child) return fail(std::string(kServiceDidNotAnswer));
    child->release();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!socket_answers(socket)) {
    if (std::chrono::steady_clock::now() > deadline) return fail(std::string(kServiceDidNotAnswer));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

}  // namespace

Result<void> run_launcher() {
  auto data_dir = platform::deployment::bind_current_executable();
  if (!data_dir) return fail(data_dir.error());
  auto binding = platform::deployment::load(*data_dir);
  if (!binding) return fail(binding.error());
  auto runtime = runtime::Runtime::create({.worker_threads = 1});
  if (!runtime) return fail(std::string(kCannotInitializeLauncher));
  if (auto running = ensure_running(*binding); !running) return fail(running.error());
  return platform::launch::open_gui(binding->spec());
}

}  // namespace tovu::service
