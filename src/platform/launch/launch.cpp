/*
 * Builds the command that starts the service of one data directory, reads the recorded launch
 * settings back with their checks, and launches the GUI. The service and the GUI start from the
 * same reduced environment, taken from this process's variables at the moment of the call. The
 * service command is only built here and left to the caller to run, while the GUI is started here
 * through a double fork that reports over a pipe whether exec worked.
 */
#include "platform/launch/launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "TovuNative/logind.h"
#include "platform/deployment/deployment.h"
#include "platform/package/manifest.h"
#include "platform/plist.h"
#include "storage/paths.h"
#include "storage/private_files.h"

namespace tovu::platform::launch {
namespace {

bool is_absolute_path(const std::filesystem::path& path) {
  return !path.empty() && path.native().front() == '/';
}

// A trailing slash makes std::filesystem yield an empty last component; dropping it lets
// "/opt/Client.app/" count like "/opt/Client.app".
std::vector<std::string> components(const std::filesystem::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path) parts.push_back(part.native());
  while (!parts.empty() && parts.back().empty()) parts.pop_back();
  return parts;
}

}  // namespace

bool is_app_bundle_name(const std::filesystem::path& path) {
  const auto parts = components(path);
  if (parts.empty()) return false;
  const std::string& name = parts.back();
  if (name == ".." || name == "." || name == "/") return false;
  // The last dot decides: "Client.beta.app" passes, ".app" fails because its dot is at 0, and
  // "Client.App" fails because case counts.
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && name.substr(dot + 1) == "app";
}

Result<void> LaunchSpec::validate() const {
  if (!is_absolute_path(data_dir) || !is_absolute_path(resources) || !is_absolute_path(service_binary))
    return fail(std::string(kLaunchPathsNotAbsolute));
  // A spec without a GUI is valid here; open_gui refuses it later with a message of its own.
  if (!gui_app) return {};
  if (!is_absolute_path(*gui_app) || !is_app_bundle_name(*gui_app)) return fail(std::string(kGuiNotPlatformClient));
  return {};
}

std::vector<std::string> arguments(const LaunchSpec& spec) {
  std::vector<std::string> args = {"--data-dir", spec.data_dir.string(), "--resources",
                                   spec.resources.string(), "--background"};
  if (spec.gui_app) {
    args.push_back("--gui-app");
    args.push_back(spec.gui_app->string());
  }
  return args;
}

process::Environment clean_environment() {
  process::Environment environment;
  for (std::string_view name : kPassedVariables) {
    const std::string key(name);
    // An unset variable is left out, while one set to an empty text is passed on empty.
    if (const char* value = std::getenv(key.c_str())) environment.emplace_back(key, value);
  }
  return environment;
}

void clean_environment(process::Command& command) { command.environment = clean_environment(); }

Result<process::Command> LaunchSpec::command() const {
  // Checked first so that no command is built from a relative path, whose meaning would depend on
  // the working directory of whoever runs it.
  if (auto valid = validate(); !valid) return fail(valid.error());
  process::Command command;
  command.program = service_binary;
  command.arguments = arguments(*this);
  clean_environment(command);  // process::spawn gives every child its own group
  return command;
}

Result<std::filesystem::path> current_executable() {
  std::error_code error;
  // The kernel's link names the file really running, whatever argv[0] or the working directory
  // say.
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) return fail(std::string(kExecutableUnavailable));
  return path;
}

Result<std::filesystem::path> sibling_service() {
  auto self = current_executable();
  if (!self) return fail(self.error());
  if (!self->has_parent_path()) return fail(std::string(kExecutableDirectoryUnavailable));
  // "/opt/tovu/bin/tovu" gives "/opt/tovu/bin/tovu-service"; whether that file exists is not
  // checked.
  return self->parent_path() / "tovu-service";
}

Result<LaunchSpec> read_spec(const std::filesystem::path& data_dir) {
  auto bytes = storage::private_files::read(data_dir / kLaunchPath, kLaunchLimit);
  if (!bytes) return fail(bytes.error());
  if (!*bytes) return fail(std::string(kNoLaunchConfiguration));
  auto spec = LaunchSpec::decode(**bytes);
  if (!spec) return fail(std::string(kInvalidLaunchMetadata));
  if (auto valid = spec->validate(); !valid) return fail(valid.error());
  // Symlinks in the caller's path are resolved before comparing. A launch file copied from another
  // data directory is refused even when it is valid in itself.
  std::error_code error;
  const auto canonical = std::filesystem::canonical(data_dir, error);
  if (error) return fail(std::string(kCannotResolveDataDir));
  if (!storage::paths::same_path(spec->data_dir, canonical)) return fail(std::string(kMetadataOtherDirectory));
  if (spec->installed) {
    auto binding = deployment::load(data_dir);
    if (!binding) return fail(binding.error());
    // Every field must match, gui_app included, so a single edited path in the launch file of an
    // installed package makes this fail.
    if (!(binding->spec() == *spec)) return fail(std::string(kInstalledMetadataChanged));
  }
  return spec;
}

bool spawn_detached(const std::filesystem::path& program, std::span<const std::string> args,
                    const process::Environment& environment) {
  // The strings and pointer arrays are built before the fork, because the child of a multithreaded
  // process may only make async-signal-safe calls until exec. Pointers are taken once each text
  // vector has its final size, since growth would move the strings.
  std::vector<std::string> env_text;
  for (const auto& [name, value] : environment) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program_text = program.string();
  std::vector<std::string> arg_text(args.begin(), args.end());
  std::vector<char*> argv{program_text.data()};
  for (auto& arg : arg_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int status_pipe[2];
  // Both ends close on exec: a successful exec closes the last write end and the parent reads end
  // of file, while a failed one first sends its errno.
  if (::pipe2(status_pipe, O_CLOEXEC) != 0) return false;
  const pid_t middle = ::fork();
  if (middle < 0) {
    ::close(status_pipe[0]);
    ::close(status_pipe[1]);
    return false;
  }
  if (middle == 0) {
    ::close(status_pipe[0]);
    ::setsid();
    // The middle process leads the new session and exits at once. The GUI is thereby orphaned and
    // adopted elsewhere and, not being the session leader, cannot acquire a controlling terminal.
    const pid_t gui = ::fork();
    if (gui == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      // exec keeps the signal mask and ignored signals, so both are reset; otherwise the GUI could
      // start deaf to SIGTERM and SIGINT.
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::signal(SIGTERM, SIG_DFL);
      ::signal(SIGINT, SIG_DFL);
      ::execve(argv[0], argv.data(), envp.data());
      const int failure = errno;
      (void)!::write(status_pipe[1], &failure, sizeof failure);
      ::_exit(127);
    }
    // A failed second fork is reported over the same pipe, so the parent sees it like a failed
    // exec.
    if (gui < 0) {
      const int failure = errno;
      (void)!::write(status_pipe[1], &failure, sizeof failure);
    }
    ::_exit(0);
  }
  ::close(status_pipe[1]);
  // Reaps the middle process, which would otherwise stay a zombie; its exit status is not used.
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  int failure = 0;
  ssize_t n;
  while ((n = ::read(status_pipe[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  ::close(status_pipe[0]);
  // Zero bytes mean that exec closed the pipe. An errno gives sizeof(int) bytes and a read error
  // gives -1, and both count as failure.
  return n == 0;
}


Result<void> open_gui(const LaunchSpec& spec, const GuiOpener& opener) {
  // Asked before the bundle is touched, so a blocked session gives the same error whatever the
  // spec holds.
  const bool blocked = opener.session_blocked ? opener.session_blocked() : native::logind::session_blocked_now();
  if (blocked) return fail(std::string(kSessionBlocked));
  if (!spec.gui_app) return fail(std::string(kGuiNotConfigured));
  auto bytes = storage::private_files::read(*spec.gui_app / "Contents/Info.plist", 262144);
  if (!bytes || !*bytes) return fail(std::string(kGuiMetadataUnavailable));
  auto metadata = plist::parse(**bytes);
  if (!metadata) return fail(std::string(kGuiMetadataUnavailable));
  const json::Value* identifier = metadata->is_object() ? metadata->find("CFBundleIdentifier") : nullptr;
  if (identifier == nullptr || !identifier->is_string()) return fail(std::string(kGuiIdentifierUnavailable));
  if (*identifier->as_string() == package::kIdentifier) return fail(std::string(kRefusingLegacyExecutor));
  // `metadata` is known to be an object here, because any other value left `identifier` null
  // above.
  const json::Value* executable = metadata->find("CFBundleExecutable");
  // The name is appended to Contents/MacOS, so an empty one or one with a slash, such as
  // "bin/Client", is refused.
  if (executable == nullptr || !executable->is_string() || executable->as_string()->empty() ||
      executable->as_string()->find('/') != std::string::npos)
    return fail(std::string(kGuiCouldNotOpen));
  process::Environment environment = clean_environment();
  environment.emplace_back("TOVU_SERVICE_DATA_DIR", spec.data_dir.string());
  if (!spawn_detached(*spec.gui_app / "Contents/MacOS" / *executable->as_string(), {}, environment))
    return fail(std::string(kCannotOpenGui));
  return {};
}

}  // namespace tovu::platform::launch
