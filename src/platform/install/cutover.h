// The cutover of a staged installation: puts the new application at the
// target (moving the old one aside first), retires the legacy GUI login
// item and the old launch definitions, publishes the new definition and
// managed login item, writes the launch metadata, marks journal and
// binding ready, archives the predecessor and answers the installation
// result. It looks at what lies at each path before each move, so it can
// be repeated after an interruption at any point.
#ifndef TOVU_PLATFORM_INSTALL_CUTOVER_H_
#define TOVU_PLATFORM_INSTALL_CUTOVER_H_

#include <functional>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "platform/install/archive.h"
#include "platform/install/journal.h"
#include "platform/supervisor_managed.h"

namespace tovu::platform::install {

inline constexpr std::string_view kDatabaseChanged = "Installation database identity changed; no app was activated";
inline constexpr std::string_view kUnexpectedApplication = "An unexpected application appeared at the installation target";
inline constexpr std::string_view kExistingChanged = "Existing application changed; it was not replaced";
inline constexpr std::string_view kLegacyChanged = "Previous GUI login item changed during installation; not removed";
inline constexpr std::string_view kLoginItemChanged = "Managed login item changed during cutover";
inline constexpr std::string_view kInvalidPreviousDefinition = "Invalid previous login definition";
inline constexpr std::string_view kInvalidNextDefinition = "Invalid next login definition";
inline constexpr std::string_view kLoginItemNotRemoved = "Managed login item changed during cutover; not removed";
inline constexpr std::string_view kDefinitionChanged = "Managed supervisor definition changed during cutover";
inline constexpr std::string_view kUnsupervisedLogin = "An unsupervised fixture cannot enable login startup";
inline constexpr std::string_view kCannotEncodeLaunch = "Cannot encode installed launch metadata";

// Called after each journal write and each step that changes the disk,
// with the step's name (the journal's phase after a journal write).
using Observer = std::function<void(std::string_view step)>;

struct CutoverTools {
  ArchiveTools archive;
  supervisor_managed::Controller* controller = nullptr;  // the build's launchctl when none
  Observer observer;
};

// Advances the journal's phase as it goes; `start` cleared unloads a
// supervised job once its definitions are published.
Result<json::Value> finish(Journal& journal, bool start, const CutoverTools& tools = {});

}  // namespace tovu::platform::install

#endif  // TOVU_PLATFORM_INSTALL_CUTOVER_H_
