// The command line of `tovu` as options and positional words.
//
// Options match whole arguments exactly; a value option takes the next
// argument, which must not be empty or begin with "-"; the last value of a
// repeated option wins. Numbers are decimal digits with an optional leading
// "+". `help` is set when -h or --help came before any error, and then the
// arguments after it were not looked at.
#ifndef TOVU_CLI_OPTIONS_H_
#define TOVU_CLI_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace tovu::cli {

struct Options {
  bool help = false;
  std::optional<std::string> data_dir;
  bool params_stdin = false;
  bool unlock_stdin = false;
  std::optional<std::string> request_key;
  std::optional<std::uint64_t> expected_revision;
  std::optional<std::uint64_t> count;
  std::optional<std::string> package;
  std::optional<std::string> target_app;
  bool allow_development_package = false;
  bool no_start = false;
  bool no_workers = false;
  bool no_supervisor = false;
  bool platform_ui = false;
  std::optional<std::string> resources;
  std::optional<std::string> service_binary;
  std::optional<std::string> gui_app;
  std::optional<std::string> legacy_data_dir;
  std::optional<std::uint32_t> launcher_pid;
  std::optional<std::string> legacy_executable;
  std::optional<std::string> legacy_credentials_dir;
  bool retry_identity_registration = false;
  bool retry_identity_removal = false;
  std::vector<std::string> words;

  // One of the installation options was given.
  bool installation_options() const {
    return package || allow_development_package || target_app || no_start || no_supervisor;
  }
};

// The parsed command line, or the first syntax error.
Result<Options> parse_options(std::span<const std::string> args);

// The refusal of the options that apply only elsewhere, in their order.
Result<void> refuse_foreign_options(const Options& options);

}  // namespace tovu::cli

#endif  // TOVU_CLI_OPTIONS_H_
