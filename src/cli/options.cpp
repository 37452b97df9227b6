/*
 * Sorts command-line arguments into typed options and positional words, in one pass from left to
 * right. Plain flags and text options are driven by tables that pair a name with a member of the
 * result, while numeric options and the unlock flag have branches of their own. The first error
 * ends the pass. A separate check then refuses options that parse correctly but do not apply here.
 */
#include "cli/options.h"

#include <limits>
#include <string_view>

namespace tovu::cli {
namespace {

// Reads a whole string as a number no greater than `max`. An empty string, a lone "+" or any other
// character gives nothing.
std::optional<std::uint64_t> decimal(std::string_view text, std::uint64_t max) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so the arithmetic cannot wrap. With a max of 4294967295 and a
    // value of 429496729, the digit 5 is accepted, but 6 lowers the bound to 429496728 and is
    // refused.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

using TextSlot = std::optional<std::string> Options::*;
using FlagSlot = bool Options::*;

struct TextOption {
  std::string_view name;
  TextSlot slot;
};
struct FlagOption {
  std::string_view name;
  FlagSlot slot;
};

// A new text option needs only a row here, since both the recognition and the assignment walk this
// table.
constexpr TextOption kTextOptions[] = {
    {"--data-dir", &Options::data_dir},
    {"--request-key", &Options::request_key},
    {"--package", &Options::package},
    {"--target-app", &Options::target_app},
    {"--resources", &Options::resources},
    {"--service-binary", &Options::service_binary},
    {"--gui-app", &Options::gui_app},
    {"--legacy-data-dir", &Options::legacy_data_dir},
    {"--legacy-executable", &Options::legacy_executable},
    {"--legacy-credentials-dir", &Options::legacy_credentials_dir},
};

constexpr FlagOption kFlags[] = {
    {"--params-stdin", &Options::params_stdin},
    {"--allow-development-package", &Options::allow_development_package},
    {"--no-start", &Options::no_start},
    {"--no-workers", &Options::no_workers},
    {"--no-supervisor", &Options::no_supervisor},
    {"--platform-ui", &Options::platform_ui},
    {"--retry-identity-registration", &Options::retry_identity_registration},
    {"--retry-identity-removal", &Options::retry_identity_removal},
};

bool is_value_option(std::string_view arg) {
  for (const TextOption& option : kTextOptions) {
    if (option.name == arg) return true;
  }
  // The numeric options need a parsing branch in parse_options as well; a name added only here
  // would have its value consumed and stored nowhere.
  return arg == "--expected-revision" || arg == "--count" || arg == "--launcher-pid";
}

}  // namespace

Result<Options> parse_options(std::span<const std::string> args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      return options;
    }
    // Kept out of the flag table because it sets two members: unlocking also implies that
    // parameters come from standard input.
    if (arg == "--unlock-stdin") {
      options.unlock_stdin = true;
      options.params_stdin = true;
      continue;
    }
    bool matched = false;
    for (const FlagOption& flag : kFlags) {
      if (flag.name == arg) {
        options.*flag.slot = true;
        matched = true;
      }
    }
    if (matched) continue;
    if (is_value_option(arg)) {
      // Refusing a leading "-" keeps a forgotten value from swallowing the next option: "--package
      // --no-start" is an error, not a package named "--no-start".
      if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with('-')) {
        return fail(arg + " requires a value");
      }
      // Advances the index too, so the value is not examined again as an argument.
      const std::string& value = args[++i];
      if (arg == "--count") {
        options.count = decimal(value, std::numeric_limits<std::uint64_t>::max());
        if (!options.count) return fail("Invalid event count");
      } else if (arg == "--expected-revision") {
        options.expected_revision = decimal(value, std::numeric_limits<std::uint64_t>::max());
        if (!options.expected_revision) return fail("Invalid expected revision");
      } else if (arg == "--launcher-pid") {
        const auto pid = decimal(value, std::numeric_limits<std::uint32_t>::max());
        if (!pid) return fail("Invalid launcher PID");
        options.launcher_pid = static_cast<std::uint32_t>(*pid);
      } else {
        for (const TextOption& option : kTextOptions) {
          if (option.name == arg) options.*option.slot = value;
        }
      }
      continue;
    }
    // Reached only when nothing above matched, so a lone "-" is refused as well, while an empty
    // argument counts as a word.
    if (arg.starts_with('-')) return fail("Unknown CLI option; use --help");
    options.words.push_back(arg);
  }
  return options;
}

Result<void> refuse_foreign_options(const Options& options) {
  // Tests whether the option was given, not its value, so a PID of 0 is refused too.
  if (options.launcher_pid) return fail("Launcher PID applies only to Windows interactive uninstall");
  if (options.retry_identity_removal) {
    return fail("Identity removal retry applies only to Windows service reconcile-uninstall");
  }
  if (options.retry_identity_registration) {
    return fail("Identity registration retry applies only to Windows service reconcile-install");
  }
  if (options.legacy_executable || options.legacy_credentials_dir) {
    return fail("Legacy executable/credential-directory options apply only to Windows migration");
  }
  return {};
}

}  // namespace tovu::cli
