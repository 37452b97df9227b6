// The launch metadata, control/launch.json: how the service of one data
// directory was started (data and resources directories, service executable,
// GUI application, installed package or not), written by the running
// service and read back by clients to start the same service again.
//
// decode reads the file's bytes strictly: exactly these five keys (another
// or a repeated key fails), all required but gui_app, which may be absent or
// null; the positional form must give all five values. Every failure is
// kInvalidLaunchMetadata. encode writes the indented text (two spaces,
// declaration order, gui_app null when none, no final newline).
// (LaunchSpec::validate and command, and read_spec and open_gui, are in
// launch.h.)
#ifndef TOVU_PLATFORM_LAUNCH_LAUNCH_SPEC_H_
#define TOVU_PLATFORM_LAUNCH_LAUNCH_SPEC_H_

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/process/process.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::platform::launch {

inline constexpr std::string_view kLaunchPath = "control/launch.json";
inline constexpr std::size_t kLaunchLimit = 65536;

inline constexpr std::string_view kNoLaunchConfiguration =
    "No explicit launch configuration; supply --resources";
inline constexpr std::string_view kInvalidLaunchMetadata = "Invalid launch metadata";
inline constexpr std::string_view kCannotEncodeLaunchMetadata = "Cannot encode launch metadata";

struct LaunchSpec {
  std::filesystem::path data_dir;
  std::filesystem::path resources;
  std::filesystem::path service_binary;
  std::optional<std::filesystem::path> gui_app;
  bool installed = false;  // the paths are those of the installed package

  static Result<LaunchSpec> decode(std::string_view bytes);
  // Fails with kCannotEncodeLaunchMetadata when a path is not valid UTF-8.
  Result<std::string> encode() const;

  // Data, resources and service paths absolute; a GUI application, when
  // named, an absolute path to a bundle whose name ends in ".app".
  Result<void> validate() const;
  // The service program with `arguments`, the reduced environment and a
  // process group of its own (defined in launch.cpp).
  Result<process::Command> command() const;

  bool operator==(const LaunchSpec&) const = default;
};

// The record's table: its reader gives the detailed messages that decode
// does not show.
const domain::record::Table<LaunchSpec>& launch_spec_table();

}  // namespace tovu::platform::launch

#endif  // TOVU_PLATFORM_LAUNCH_LAUNCH_SPEC_H_
