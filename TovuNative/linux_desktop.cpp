#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "TovuNative/desktop.h"
#include "TovuNative/linux_parts.h"
#include "TovuNative/monitor.h"

namespace tovu::native {

namespace {

class LinuxDesktop final : public Desktop {
 public:
  bool session_blocked_by_system() override { return session_.blocked(); }
  void start_observers() override { session_.start(); }
  void release_shutdown_delay() override { session_.release_delay(); }

  void refresh_input() override {
    input_.refresh();
    const bool accessibility = session_.monitor_allowed();
    const bool monitoring = input_.permitted();
    std::lock_guard lock(state_lock());
    state_locked().accessibility = accessibility;
    state_locked().input_monitoring = monitoring;
  }

  std::vector<double> idle_answers() override {
    if (auto idle = input_.idle_seconds()) return {*idle};
    if (auto idle = session_.idle_seconds()) return {*idle};
    return {};
  }

  AudioReading audio() override { return audio_.reading(); }
  std::uint32_t duck() override { return audio_.duck(); }
  void unduck(std::uint32_t ducked) override { audio_.unduck(ducked); }

  std::vector<int> camera_nodes() override {
    std::vector<std::string> nodes;
    if (DIR* dev = ::opendir("/dev")) {
      while (const dirent* entry = ::readdir(dev)) {
        if (std::strncmp(entry->d_name, "video", 5) == 0) nodes.push_back(std::string("/dev/") + entry->d_name);
      }
      ::closedir(dev);
    }
    std::sort(nodes.begin(), nodes.end());
    std::vector<int> results;
    for (const std::string& node : nodes) {
      const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      results.push_back(fd >= 0 ? 0 : errno);
      if (fd >= 0) ::close(fd);
    }
    return results;
  }

  bool accessibility() override { return session_.monitor_allowed(); }
  bool input_monitoring() override { return input_.permitted(); }

  // The account's home from the password database, read once: every
  // snapshot asks for it and the process's account does not change.
  std::string home() override {
    std::call_once(home_read_, [this] {
      struct passwd entry {};
      struct passwd* found = nullptr;
      std::vector<char> buffer(16384);
      if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
          found->pw_dir != nullptr) {
        home_ = found->pw_dir;
      }
    });
    return home_;
  }

 private:
  std::once_flag home_read_;
  std::string home_;
  linux_desktop::Session session_;
  linux_desktop::Input input_;
  linux_desktop::Audio audio_;
};

}  // namespace

std::unique_ptr<Desktop> make_linux_desktop() { return std::make_unique<LinuxDesktop>(); }

}  // namespace tovu::native
