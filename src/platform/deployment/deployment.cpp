/*
 * Decides whether a data directory belongs to an installed package and whether that package may
 * run on it. The checks nest: bind_current_executable derives the bundle from the running
 * executable and calls load, load calls read, and read passes what it decoded to validate_binding.
 * Each stage returns at its first failure, so later ones can rely on what earlier ones
 * established. No state is kept between calls; the files are examined again each time.
 */
#include "platform/deployment/deployment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/uuid.h"
#include "platform/launch/launch.h"
#include "platform/package/package.h"
#include "storage/paths.h"
#include "storage/private_files.h"
#include "storage/recovery/receipt.h"
#include "storage/recovery/recovery.h"

namespace tovu::platform::deployment {
namespace {

using storage::paths::same_path;

bool is_absolute_path(const std::filesystem::path& path) {
  return !path.empty() && path.native().front() == '/';
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Accepts 40 to 64 hexadecimal digits in either case. load later compares the hash as plain text,
// so there the case matters.
bool valid_code_hash(std::string_view hash) {
  if (hash.size() < 40 || hash.size() > 64) return false;
  for (char c : hash)
    if (!is_hex(c)) return false;
  return true;
}

// Needs exactly ten characters from A to Z and 0 to 9; an absent team is not valid.
bool valid_team(const std::optional<std::string>& team) {
  if (!team || team->size() != 10) return false;
  for (char c : *team)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

// Derives every path from `app` and `data_dir`, so the launch description cannot point into a
// different bundle than the one bound.
launch::LaunchSpec Binding::spec() const {
  return launch::LaunchSpec{.data_dir = data_dir,
                            .resources = app / package::kResourcesPath,
                            .service_binary = app / package::kServicePath,
                            .gui_app = app / package::kClientPath,
                            .installed = true};
}

Result<std::optional<Binding>> read(const std::filesystem::path& data_dir) {
  const std::filesystem::path path = data_dir / kBindingPath;
  // Opened once: the metadata checked is that of the file whose bytes are read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Only a missing file means "not bound". Any other failure is an error, so an unreadable
    // binding is not mistaken for a free directory.
    if (errno == ENOENT) return std::optional<Binding>{};
    // With O_NOFOLLOW, a symbolic link in place of the file fails with ELOOP.
    if (errno == ELOOP) return fail(std::string(kUnsafeBinding));
    return fail(std::string(kCannotInspectBinding));
  }
  struct stat info {};
  const bool inspected = ::fstat(fd, &info) == 0;
  std::string bytes;
  bool too_large = false;
  if (inspected && S_ISREG(info.st_mode)) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      bytes.append(buffer, static_cast<std::size_t>(n));
      // Stops reading once the limit is passed: exactly 16384 bytes are accepted, and one more
      // sets the flag.
      if (bytes.size() > kBindingLimit) {
        too_large = true;
        break;
      }
    }
  }
  ::close(fd);
  // The descriptor is already closed, so the returns from here on need no cleanup. Metadata is
  // judged before size and content, so a file with wrong ownership is reported as unsafe even when
  // it is also too large.
  if (!inspected) return fail(std::string(kCannotInspectBinding));
  // The mask 077 covers every group and other permission bit: mode 0600 passes, while 0640 leaves
  // 040 and fails.
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || (info.st_mode & 077) != 0 ||
      info.st_uid != ::geteuid())
    return fail(std::string(kUnsafeBinding));
  if (too_large) return fail(std::string(kInvalidBinding));
  auto binding = Binding::decode(bytes);
  if (!binding) return fail(binding.error());
  // A binding copied from another data directory decodes well but fails here, because its recorded
  // data_dir must match the one being read.
  if (auto valid = validate_binding(*binding, data_dir); !valid) return fail(valid.error());
  return std::optional<Binding>(std::move(*binding));
}

// Compares with the account's two production locations. validate_binding keeps development
// installations out of both, yet accepts a production binding only for the first.
Result<bool> production_data(const std::filesystem::path& path) {
  auto home = storage::paths::account_home();
  if (!home) return fail(home.error());
  return same_path(path, *home / ".tovu") ||
         same_path(path, *home / "Library/Application Support" / "com.vantorq.tovu.release");
}

Result<void> validate_binding(const Binding& binding, const std::filesystem::path& data_dir) {
  // Both phases pass here, so read can still return a binding in the middle of an install; load is
  // what refuses "changing".
  if (binding.schema != 1 || (binding.phase != "ready" && binding.phase != "changing") ||
      !uuid::parse(binding.installation_id) || !uuid::parse(binding.database_id) ||
      !same_path(binding.data_dir, data_dir) || !is_absolute_path(binding.app) || !is_absolute_path(binding.login_home))
    return fail(std::string(kInvalidInstalledBinding));
  // Supervision, workers and a signing team are demanded together for production; a development
  // binding may lack any of them.
  if (!binding.development && (!binding.supervised || !binding.workers || !valid_team(binding.team_id)))
    return fail(std::string(kProductionNeedsSupervision));
  if (!valid_code_hash(binding.code_hash)) return fail(std::string(kInvalidCodeIdentity));
  auto home = storage::paths::account_home();
  if (!home) return fail(home.error());
  if (auto checked = storage::recovery::path(binding.login_home, false); !checked) return fail(checked.error());
  std::error_code error;
  // canonical resolves symbolic links and fails when the path does not exist, so the login home
  // must be present at this point.
  const auto canonical = std::filesystem::canonical(binding.login_home, error);
  if (error) return fail(std::string(kCannotResolveLoginHome));
  if (!same_path(canonical, binding.login_home)) return fail(std::string(kLoginHomeNotCanonical));
  if (binding.development) {
    auto production = production_data(data_dir);
    if (!production) return fail(production.error());
    // The two kinds are kept apart: development must use neither production data nor the account's
    // own home, while production, below, must use exactly that home and its .tovu directory.
    if (*production || same_path(binding.login_home, *home)) return fail(std::string(kDevelopmentNeedsFixtures));
  } else if (!same_path(binding.login_home, *home) || !same_path(data_dir, *home / ".tovu")) {
    return fail(std::string(kProductionNeedsCanonicalPaths));
  }
  return {};
}

// The start gate, going from cheap checks to costly ones: path, binding, phase and receipt come
// before the package inspection, which may run the verifier up to its deadline.
Result<Binding> load(const std::filesystem::path& data_dir, const GateOptions& options) {
  if (auto checked = storage::recovery::path(data_dir, false); !checked) return fail(checked.error());
  auto read_binding = read(data_dir);
  if (!read_binding) return fail(read_binding.error());
  if (!*read_binding) return fail(std::string(kNotBound));
  Binding binding = std::move(**read_binding);
  if (binding.phase != "ready") return fail(std::string(kRecoveryRequired));
  auto receipt = storage::recovery::receipt(data_dir);
  if (!receipt) return fail(receipt.error());
  if (!*receipt) return fail(std::string(kReceiptMissing));
  // The shared database_id ties the receipt to the binding, so a receipt left by another database
  // does not open the gate.
  if ((*receipt)->schema != 1 || (*receipt)->contract != 1 || (*receipt)->phase != "ready" ||
      (*receipt)->database_id != binding.database_id)
    return fail(std::string(kReceiptInvalid));
  package::Inspector inspector;
  // An unset option keeps the inspector's own default.
  if (options.verifier) inspector.verifier = *options.verifier;
  if (options.verifier_deadline) inspector.deadline = *options.verifier_deadline;
  auto manifest = package::inspect(binding.app, binding.development, inspector);
  if (!manifest) return fail(manifest.error());
  auto identity = package::identity(binding.app);
  if (!identity) return fail(identity.error());
  // Compares what is installed now with what was bound. The same build_id and version with a
  // different code_hash still counts as changed. Two absent team ids compare equal, which lets a
  // development package without a team match.
  if (manifest->build_id != binding.build_id || manifest->version != binding.version ||
      identity->team_id != binding.team_id || identity->code_hash != binding.code_hash)
    return fail(std::string(kPackageChanged));
  if (auto valid = binding.spec().validate(); !valid) return fail(valid.error());
  return binding;
}

Result<std::filesystem::path> bind_current_executable() {
  auto executable = launch::current_executable();
  if (!executable) return fail(executable.error());
  const std::filesystem::path name = executable->filename();
  const std::filesystem::path macos = executable->parent_path();
  // For /Applications/X.app/Contents/MacOS/tovu, `macos` is the MacOS directory and two parents
  // further up is /Applications/X.app.
  const std::filesystem::path bundle = macos.parent_path().parent_path();
  // The derived bundle is checked against the expected layout, since going up by parents alone
  // would accept any directory of that depth.
  if ((name != "tovu-service" && name != "tovu") || !launch::is_app_bundle_name(bundle) ||
      !same_path(macos, bundle / "Contents/MacOS"))
    return fail(std::string(kNotInPackage));
  auto home = storage::paths::home_dir();
  if (!home) return fail(home.error());
  const std::filesystem::path data_dir = *home / ".tovu";
  auto binding = load(data_dir);
  if (!binding) return fail(binding.error());
  // load proves that the bound package is intact, not that it is the one running: a second copy of
  // the bundle elsewhere passes load and is refused here.
  if (!same_path(binding->app, bundle)) return fail(std::string(kNotInstalledOwner));
  return data_dir;
}

}  // namespace tovu::platform::deployment
