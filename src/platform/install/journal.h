// The installation journal, control/install-journal.json of the data
// directory: written before the first change to the installed application
// and again at every later step, it names all that an interrupted
// installation needs to be finished forward (the source package, the staged
// copy, where the old application rests, the backup, both bindings, the old
// signer and the legacy login item to retire). `save` and `read_journal`
// own the format; `journal_paths` checks that a journal describes one
// coherent cutover; `login_preference` reads the prepared configuration's
// wish for login start.
#ifndef TOVU_PLATFORM_INSTALL_JOURNAL_H_
#define TOVU_PLATFORM_INSTALL_JOURNAL_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/deployment/binding.h"
#include "platform/install/legacy_agent.h"
#include "platform/package/package.h"

namespace tovu::platform::install {

inline constexpr std::string_view kJournalPath = "control/install-journal.json";
inline constexpr std::size_t kJournalLimit = 131072;
inline constexpr std::size_t kConfigurationLimit = 2097152;

// The phases in their forward order; every one but kReady is unfinished.
inline constexpr std::string_view kStaging = "staging";
inline constexpr std::string_view kCopying = "copying";
inline constexpr std::string_view kStaged = "staged";
inline constexpr std::string_view kOldSaved = "old_saved";
inline constexpr std::string_view kNewPublished = "new_published";
inline constexpr std::string_view kReady = "ready";

inline constexpr std::string_view kCannotEncodeJournal = "Cannot encode installation journal";
inline constexpr std::string_view kInvalidJournal = "Invalid installation journal";
inline constexpr std::string_view kInvalidJournalApp = "Invalid journal app path";
inline constexpr std::string_view kInvalidStagingPath = "Invalid installation staging path";
inline constexpr std::string_view kUnrelatedPaths = "Installation journal contains unrelated application paths";
inline constexpr std::string_view kIdentityDiffers = "Previous installation identity differs from this cutover";
inline constexpr std::string_view kUnrelatedLoginItem = "Installation journal contains an unrelated login item";
inline constexpr std::string_view kConfigurationMissing = "Prepared configuration is missing";
inline constexpr std::string_view kInvalidConfiguration = "Invalid prepared configuration";

struct Journal {
  std::uint32_t schema = 1;
  std::string phase;
  std::filesystem::path source;    // the package given to the installer
  std::filesystem::path stage;     // .tovu-install-<uuid>/TOVU.app beside the target
  std::filesystem::path previous;  // TOVU.previous-<uuid>.app beside the target
  std::filesystem::path backup;
  std::optional<deployment::Binding> old_binding;
  std::optional<package::SigningIdentity> old_identity;
  deployment::Binding new_binding;  // phase "changing"
  std::optional<LegacyAgent> legacy_agent;
  bool login_enabled = false;
};

// The journal's text: indented JSON, members in declaration order, no
// final newline. Fails with kCannotEncodeJournal for a path that is not
// UTF-8 and for a text longer than read_journal accepts.
Result<std::string> encode(const Journal& journal);

// Whether the journal can be written in every later phase: encodes it with
// the longest phase name ("new_published"). The installer checks its first
// journal so, before it changes the binding or the application.
Result<void> fits_every_phase(const Journal& journal);

// Replaces the journal of new_binding's data directory.
Result<void> save(const Journal& journal);

// None when the directory has no journal.
Result<std::optional<Journal>> read_journal(const std::filesystem::path& data_dir);

Result<void> journal_paths(const Journal& journal);

Result<bool> login_preference(const std::filesystem::path& data_dir);

}  // namespace tovu::platform::install

#endif  // TOVU_PLATFORM_INSTALL_JOURNAL_H_
