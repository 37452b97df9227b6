// What the service entry hands to the core start.
#ifndef TOVU_APP_HOST_CORE_OPTIONS_H_
#define TOVU_APP_HOST_CORE_OPTIONS_H_

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "base/error.h"

namespace tovu::app::host {

class SessionHost;
class NativeUi;
}  // namespace tovu::app::host
namespace tovu::app::core {
class AudioOutput;
}  // namespace tovu::app::core

namespace tovu::app::host {

inline constexpr std::string_view kRuntimePathsNotAbsolute = "Runtime paths must be absolute";
inline constexpr std::string_view kEnvPathNotAbsolute = "Environment path must be absolute";

struct CoreOptions {
  std::filesystem::path data_dir;
  std::filesystem::path resources_dir;
  std::filesystem::path log_dir;
  std::optional<std::filesystem::path> env_path;  // the managed environment file
  std::shared_ptr<SessionHost> host;
  // A ready, supervised production installation with workers: the start may
  // migrate a previous installation's credentials.
  bool legacy_credential_migration = false;

  // Spoken delivery: the audio output and the native layer (a silent output
  // and the headless layer when absent).
  std::shared_ptr<core::AudioOutput> audio{};
  std::shared_ptr<NativeUi> native{};

  // Data, resources and log directories absolute ("Runtime paths must be
  // absolute"), then an environment path, when given, absolute.
  Result<void> validate() const;
};

}  // namespace tovu::app::host

#endif  // TOVU_APP_HOST_CORE_OPTIONS_H_
