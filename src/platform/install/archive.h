// Archiving of predecessor applications: the TOVU.previous-<uuid>.app
// bundles an installation leaves beside the installed TOVU.app move, after
// their signer is compared with the expected one, no process runs from
// inside them and they are unregistered from application discovery, into
// .tovu-archives.noindex beside it, in one exclusive rename each; the
// installed application is registered again. `archive_previous` is the
// `service archive-previous` action, `finish` the cutover's step. Business
// data is never touched and the service never restarted.
#ifndef TOVU_PLATFORM_INSTALL_ARCHIVE_H_
#define TOVU_PLATFORM_INSTALL_ARCHIVE_H_

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "platform/deployment/binding.h"
#include "platform/install/journal.h"
#include "platform/package/package.h"

namespace tovu::platform::install {

inline constexpr std::string_view kArchiveName = ".tovu-archives.noindex";

inline constexpr std::string_view kChangedBeforeArchival = "Installation changed before archival; retry with the current binding";
inline constexpr std::string_view kFinishRecoveryFirst = "Finish installation recovery before archiving old applications";
inline constexpr std::string_view kCannotListPredecessors = "Cannot list predecessor applications";
inline constexpr std::string_view kCannotReadPredecessor = "Cannot read predecessor entry";
inline constexpr std::string_view kArchiveOverlapsData = "Application archive and business data paths must not overlap";
inline constexpr std::string_view kCannotCreateArchive = "Cannot create application archive directory";
inline constexpr std::string_view kCannotInspectArchive = "Cannot inspect application archive directory";
inline constexpr std::string_view kCannotInspectArchiveOwner = "Cannot inspect archive ownership";
inline constexpr std::string_view kUnsafeArchive = "Application archive directory has unsafe ownership or permissions";
inline constexpr std::string_view kOnlyNamedPredecessors = "Only named predecessor applications may be archived";
inline constexpr std::string_view kArchiveExists = "Archive destination already exists; neither copy was replaced";
inline constexpr std::string_view kCannotSyncOriginal = "Cannot sync the original application directory";
inline constexpr std::string_view kPredecessorChanged = "Previous application identity changed; it was not archived";
inline constexpr std::string_view kCannotInspectActive = "Cannot inspect active applications";
inline constexpr std::string_view kPredecessorRunning = "Previous application is running; close it before archiving";
inline constexpr std::string_view kCannotUpdateDiscovery = "Cannot update application discovery";
inline constexpr std::string_view kDiscoveryIncomplete =
    "Application discovery update did not complete; retry archive-previous";
inline constexpr std::string_view kCannotReadDiscovery = "Cannot read application discovery result";
inline constexpr std::string_view kDiscoveryFailed = "Application discovery update failed; retry archive-previous";
inline constexpr std::string_view kInvalidPreviousPath = "Invalid previous application path";

enum class Discovery { register_app, unregister_app };

// The application discovery registry: `program -f PATH` registers,
// `program -u PATH` unregisters, each bounded by `deadline` and polled
// every 20 ms. An unregistration the registry answers with
// "failed to scan PATH: -10814" (not registered) succeeds.
class Registrar {
 public:
  Registrar() : Registrar(TOVU_LIBEXEC_DIR "/tovu-lsregister", std::chrono::seconds(30)) {}
  Registrar(std::filesystem::path program, std::chrono::milliseconds deadline)
      : program_(std::move(program)), deadline_(deadline) {}

  Result<void> refresh(const std::filesystem::path& app, Discovery mode) const;
  // Unregisters the embedded GUI application when present, then the bundle.
  Result<void> unregister_app(const std::filesystem::path& app) const;

 private:
  std::filesystem::path program_;
  std::chrono::milliseconds deadline_;
};

// What the archiving runs: the registry and the signature verifier.
struct ArchiveTools {
  Registrar registrar;
  package::Inspector inspector;
};

Result<json::Value> archive_previous(const std::filesystem::path& data_dir, const ArchiveTools& tools = {});

namespace archive {

Result<json::Value> run(const deployment::Binding& binding, const ArchiveTools& tools = {});
// The archived place of the journal's predecessor, none when there was none.
Result<std::optional<std::filesystem::path>> finish(const Journal& journal, const ArchiveTools& tools = {});
Result<std::filesystem::path> directory(const deployment::Binding& binding);
bool is_predecessor_name(const std::filesystem::path& path);
Result<std::filesystem::path> move_predecessor(const std::filesystem::path& predecessor,
                                               const deployment::Binding& binding,
                                               const package::SigningIdentity& expected,
                                               const ArchiveTools& tools = {});
Result<void> check_identity(const std::filesystem::path& app, const deployment::Binding& binding,
                            const package::SigningIdentity& expected, const package::Inspector& inspector = {});
// No process of this system runs an executable inside the application.
Result<void> ensure_inactive(const std::filesystem::path& app);

}  // namespace archive
}  // namespace tovu::platform::install

#endif  // TOVU_PLATFORM_INSTALL_ARCHIVE_H_
