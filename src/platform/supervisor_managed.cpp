#include "platform/supervisor_managed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "base/text/utf8.h"
#include "base/uuid.h"
#include "platform/deployment/deployment.h"
#include "platform/launch/launch.h"
#include "platform/package/manifest.h"
#include "platform/plist.h"
#include "storage/private_files.h"

namespace tovu::platform::supervisor_managed {
namespace {

std::string text_of(const std::filesystem::path& path) { return text::to_valid_utf8(path.string()); }

void string_line(std::string& out, int depth, std::string_view value) {
  out.append(static_cast<std::size_t>(depth), '\t');
  out += "<string>" + plist::escape(value) + "</string>\n";
}

void key_line(std::string& out, int depth, std::string_view key) {
  out.append(static_cast<std::size_t>(depth), '\t');
  out += "<key>" + std::string(key) + "</key>\n";
}

bool same_bytes_or_absent(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a == b; }

}  // namespace

System::System() : System(TOVU_LIBEXEC_DIR "/tovu-launchctl", std::chrono::seconds(20)) {}
System::System(std::filesystem::path program, std::chrono::milliseconds deadline)
    : program_(std::move(program)), deadline_(deadline) {}

Result<bool> System::command(const std::vector<std::string>& arguments) {
  process::Command command;
  command.program = program_;
  command.arguments = arguments;
  launch::clean_environment(command);
  auto child = process::spawn(command);
  if (!child) return fail("Cannot start the per-user supervisor controller");
  const auto deadline = process::Clock::now() + deadline_;
  for (;;) {
    auto ended = child->try_wait();
    if (!ended) {
      child->kill();
      return fail("Supervisor controller status unavailable");
    }
    if (*ended) return (*ended)->success();
    if (process::Clock::now() >= deadline) {
      child->kill();
      return fail("Supervisor request timed out; inspect lifecycle before repeating");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string label(const deployment::Binding& binding) {
  return std::string(package::kIdentifier) + ".service." + binding.installation_id;
}
std::string domain() { return "gui/" + std::to_string(::geteuid()); }
std::string target(const deployment::Binding& binding) { return domain() + "/" + label(binding); }

Result<std::string> agent_plist(const launch::LaunchSpec& spec, std::string_view job_label, bool workers) {
  if (auto valid = spec.validate(); !valid) return fail(valid.error());
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  key_line(out, 1, "Label");
  string_line(out, 1, job_label);
  key_line(out, 1, "ProgramArguments");
  out += "\t<array>\n";
  string_line(out, 2, text_of(spec.service_binary));
  for (const auto& arg : launch::arguments(spec)) string_line(out, 2, text::to_valid_utf8(arg));
  if (!workers) string_line(out, 2, "--no-workers");
  out += "\t</array>\n";
  key_line(out, 1, "RunAtLoad");
  out += "\t<true/>\n";
  key_line(out, 1, "KeepAlive");
  out += "\t<dict>\n";
  key_line(out, 2, "SuccessfulExit");
  out += "\t\t<false/>\n\t</dict>\n";
  key_line(out, 1, "ThrottleInterval");
  out += "\t<integer>10</integer>\n";
  key_line(out, 1, "ProcessType");
  string_line(out, 1, "Interactive");
  key_line(out, 1, "ExitTimeOut");
  out += "\t<integer>20</integer>\n";
  key_line(out, 1, "LimitLoadToSessionType");
  string_line(out, 1, "Aqua");
  key_line(out, 1, "StandardOutPath");
  string_line(out, 1, text_of(spec.data_dir / "logs/service-stdout.log"));
  key_line(out, 1, "StandardErrorPath");
  string_line(out, 1, text_of(spec.data_dir / "logs/service-stderr.log"));
  out += "</dict>\n</plist>\n";
  return out;
}

Result<std::string> bytes(const deployment::Binding& binding) {
  return agent_plist(binding.spec(), label(binding), binding.workers);
}

Result<void> check_definition(const deployment::Binding& binding) {
  auto definition = bytes(binding);
  if (!definition) return fail(definition.error());
  const std::filesystem::path path = binding.data_dir / kAgentPath;
  auto stored = storage::private_files::read(path, kAgentLimit);
  if (!stored) return fail(stored.error());
  if (!*stored) return storage::private_files::write(path, *definition, std::nullopt);
  if (**stored != *definition) return fail("Supervisor definition changed; use offline installation reconciliation");
  return {};
}

Result<void> start(const launch::LaunchSpec& spec, Controller& controller) {
  auto binding = deployment::load(spec.data_dir);
  if (!binding) return fail(binding.error());
  if (!(binding->spec() == spec)) return fail("Launch configuration differs from the installed owner");
  if (!binding->supervised) return fail("This development installation has no registered supervisor");
  if (auto checked = check_definition(*binding); !checked) return fail(checked.error());
  auto boot = controller.command({"bootstrap", domain(), (binding->data_dir / kAgentPath).string()});
  if (!boot) return fail(boot.error());
  auto kick = controller.command({"kickstart", target(*binding)});
  if (!kick) return fail(kick.error());
  if (!*kick) return fail("Cannot start the bound supervisor job; inspect status before retrying");
  return {};
}

Result<void> start(const launch::LaunchSpec& spec) {
  System system;
  return start(spec, system);
}

Result<std::optional<std::string>> read_login_item(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>{};
    return fail("Cannot read managed login item");
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return fail("Cannot inspect managed login item");
  }
  if (!S_ISREG(info.st_mode) || info.st_size > static_cast<off_t>(kAgentLimit) || info.st_uid != ::geteuid()) {
    ::close(fd);
    return fail("Unsafe managed login item");
  }
  std::string content;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return fail("Cannot read managed login item");
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    if (content.size() > kAgentLimit) {
      ::close(fd);
      return fail("Login item exceeds limit");
    }
  }
  ::close(fd);
  return std::optional<std::string>(std::move(content));
}

Result<void> write_login_item(const std::filesystem::path& temporary, const std::filesystem::path& final_path,
                              std::string_view bytes_to_write, const std::optional<std::string>& expected,
                              const std::filesystem::path& directory) {
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail("Cannot create login item");
  auto failed = [&](std::string message) -> Result<void> {
    ::unlink(temporary.c_str());
    return fail(std::move(message));
  };
  std::string_view rest = bytes_to_write;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return failed("Cannot persist login item");
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (!storage::private_files::sync_close(fd)) return failed("Cannot persist login item");
  auto current = read_login_item(final_path);
  if (!current) return failed(current.error().message);
  if (!same_bytes_or_absent(*current, expected)) return failed("Login item changed; not overwritten");
  if (::rename(temporary.c_str(), final_path.c_str()) != 0) return failed("Cannot publish login item");
  const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || ::fsync(dir) != 0) {
    if (dir >= 0) ::close(dir);
    return fail("Cannot sync login-item directory");
  }
  ::close(dir);
  return {};
}

Result<void> publish_login_item(const std::filesystem::path& home, bool enable, std::string_view job_label,
                                std::string_view definition) {
  struct stat info {};
  if (::lstat(home.c_str(), &info) != 0) return fail("Login home directory is unavailable");
  if (home.empty() || home.native().front() != '/' || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
    return fail("Unsafe login home directory");
  const std::filesystem::path library = home / "Library";
  if (::lstat(library.c_str(), &info) == 0 && (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()))
    return fail("Unsafe login Library directory");
  const std::filesystem::path directory = library / "LaunchAgents";
  if (::lstat(directory.c_str(), &info) != 0) {
    if (!enable) return publish_autostart(home, false);
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error || ::chmod(directory.c_str(), 0700) != 0) return fail("Cannot create login-item directory");
  }
  if (::lstat(directory.c_str(), &info) != 0) return fail("Cannot inspect login-item directory");
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0)
    return fail("Unsafe login-item directory");
  const std::filesystem::path file = directory / kLoginItemName;
  auto existing = read_login_item(file);
  if (!existing) return fail(existing.error());
  if (*existing) {
    auto old_value = plist::parse(**existing);
    if (!old_value) return fail("Existing login item is not a managed TOVU definition");
    auto new_value = plist::parse(definition);
    if (!new_value) return fail("Invalid managed login definition");
    const json::Value* old_label = old_value->is_object() ? old_value->find("Label") : nullptr;
    if (!(*old_value == *new_value) || old_label == nullptr || !old_label->is_string() ||
        *old_label->as_string() != job_label)
      return fail("Existing login item differs; use the installer migration plan");
    if (!enable) {
      auto again = read_login_item(file);
      if (!again || !*again || **again != **existing) return fail("Login item changed; not removed");
      if (::unlink(file.c_str()) != 0) return fail("Cannot remove TOVU login item");
      return publish_autostart(home, false);
    }
  } else if (!enable) {
    return publish_autostart(home, false);
  }
  auto id = uuid::generate_v4_hyphenated();
  if (!id) return fail("Cannot create login item");
  if (auto written = write_login_item(directory / (".tovu-agent-" + *id), file, definition, *existing, directory);
      !written)
    return written;
  return publish_autostart(home, true);
}

Result<void> install_login_item(const launch::LaunchSpec& spec, bool enable) {
  if (!spec.installed) return fail("Login startup requires the installed Service package");
  auto binding = deployment::load(spec.data_dir);
  if (!binding) return fail(binding.error());
  if (!(binding->spec() == spec) || !binding->supervised) return fail("Login startup requires the bound supervisor");
  auto definition = agent_plist(spec, label(*binding), binding->workers);
  if (!definition) return fail(definition.error());
  return publish_login_item(binding->login_home, enable, label(*binding), *definition);
}

}  // namespace tovu::platform::supervisor_managed
