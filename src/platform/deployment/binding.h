// The installation binding, control/deployment.json: the tie between one
// data directory and one installed, signed package, written by the
// installer and read by the service, the GUI and the command-line tool.
//
// decode reads the file's bytes strictly: exactly these fourteen keys
// (another or a repeated key fails), all required but team_id, which may be
// absent or null; the positional form must give all fourteen values. Every
// failure is kInvalidBinding. It judges types only: schema, phase,
// identifiers and paths are judged by the reading operation (read,
// validate_binding). encode writes the indented text (two spaces,
// declaration order, team_id null when none, no final newline).
#ifndef TOVU_PLATFORM_DEPLOYMENT_BINDING_H_
#define TOVU_PLATFORM_DEPLOYMENT_BINDING_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/launch/launch_spec.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::platform::deployment {

inline constexpr std::string_view kBindingPath = "control/deployment.json";
inline constexpr std::size_t kBindingLimit = 16384;

// The messages of reading the binding file: its metadata cannot be read; it
// is not a regular file with one link, private to and owned by the
// effective user; its content does not decode.
inline constexpr std::string_view kCannotInspectBinding = "Cannot inspect installation binding";
inline constexpr std::string_view kUnsafeBinding = "Unsafe installation binding";
inline constexpr std::string_view kInvalidBinding = "Invalid installation binding";
inline constexpr std::string_view kCannotEncodeBinding = "Cannot encode installation binding";

struct Binding {
  std::uint32_t schema = 1;
  std::string installation_id;  // UUID text
  std::string phase;            // "ready", or "changing" during an install
  std::filesystem::path data_dir;
  std::filesystem::path app;         // the installed application bundle
  std::filesystem::path login_home;  // the account's home directory
  std::string database_id;           // UUID text of the database identity
  std::string build_id;
  std::string version;
  std::optional<std::string> team_id;  // the signing team, none when unsigned by a team
  std::string code_hash;               // hexadecimal
  bool development = false;
  bool supervised = false;
  bool workers = false;

  static Result<Binding> decode(std::string_view bytes);
  // Fails with kCannotEncodeBinding when a path or text is not valid UTF-8.
  Result<std::string> encode() const;

  // The launch description of the installed package: its resources,
  // service executable and GUI application, installed (deployment.cpp).
  launch::LaunchSpec spec() const;

  bool operator==(const Binding&) const = default;
};

// The record's table: its reader gives the detailed messages that decode
// does not show.
const domain::record::Table<Binding>& binding_table();

}  // namespace tovu::platform::deployment

#endif  // TOVU_PLATFORM_DEPLOYMENT_BINDING_H_
