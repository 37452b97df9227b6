/*
 * Turns a command line into one action and an exit status. `entry` answers the identity query
 * itself; otherwise it points the service log at the resolved data directory and passes the same
 * arguments to `run`, so options and directory are worked out twice. `run` tests the command
 * families in a fixed order, and words that no family claims go to `request`, which routes them to
 * a control method and blocks until `watch` has finished. Failures travel upwards as `Result`
 * values, and `entry` turns them into a line on standard error and a status.
 */
#include "cli/run.h"

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "cli/hook.h"
#include "cli/input.h"
#include "cli/options.h"
#include "cli/service_commands.h"
#include "cli/watch.h"
#include "control/cli_routes/routes.h"
#include "mcp/server.h"
#include "platform/deployment/deployment.h"
#include "platform/runtime_identity.h"
#include "storage/paths.h"
#include "storage/service_log.h"

namespace tovu::cli {
namespace {

// Ends in an empty line because `usage` appends the route listing directly behind it.
constexpr std::string_view kUsageHead =
    "TOVU CLI\n"
    "\n"
    "tovu --data-dir ABSOLUTE FAMILY ACTION [--params-stdin|--unlock-stdin] [--request-key KEY] "
    "[--expected-revision N]\n"
    "tovu --data-dir ABSOLUTE call METHOD [options]\n"
    "tovu --data-dir ABSOLUTE actions\n"
    "\n"
    "tovu mcp\n"
    "tovu hook claude|codex|cursor|opencode|gemini|copilot  (JSON on stdin, notification only)\n"
    "\n";

constexpr std::string_view kUsageNotes =
    "On macOS, installed packages resolve their bound ~/.tovu by default; development binaries require "
    "--data-dir. Windows installed executables resolve the protected user default; development/setup requires "
    "explicit --data-dir. service install/rollback require --package and explicit --target-app. --no-start "
    "publishes without starting; --no-workers/--no-supervisor are macOS development installation policies and "
    "require --allow-development-package with private fixture data/HOME. Windows development install requires "
    "--allow-development-package --no-workers and its UUID supervisor; production publication is unavailable. "
    "service installation-status reads the private binding. On macOS, service archive-previous moves only "
    "matching signed TOVU.previous-UUID.app bundles into .tovu-archives.noindex beside the installed app, "
    "without stopping the Service or modifying business data. Successful installs/reconciliation archive their "
    "predecessor automatically; previous_app returns its archived path. service reconcile-install finishes a "
    "stopped interrupted installation forward, preserving current DB/credentials; --no-start keeps it stopped. "
    "Windows identity deployment with an unknown outcome is observed before any retry; "
    "--retry-identity-registration explicitly permits another exact request only after native completion has "
    "been checked. Windows service uninstall/reconcile-uninstall retain data and a current backup; "
    "--retry-identity-removal permits an exact removal retry only after native completion is checked. service "
    "cleanup-package requires explicit --package, a stopped owner and a separate CLI outside that code "
    "directory; it removes only captured code, refuses live images/unknown files, and is resumable. Reinstall "
    "preserved data with explicit service install; ordinary startup refuses an uninstalled tombstone. service "
    "package-check --package ABSOLUTE validates the signed Service bundle without opening business storage or "
    "installing it. --allow-development-package permits explicit development fixture inspection/installation "
    "only. Secrets and parameters are JSON on stdin. --unlock-stdin accepts "
    "{\"password\":\"...\",\"params\":{...}} and unlocks only this command's connection. Settings writes "
    "require a revision from settings get. Reuse write request keys after a lost response. Operation follow "
    "prints JSON lines and stops at a terminal state. Cancellation requests do not undo effects; a started "
    "operation can finish with outcome_unknown. Queries never start the service. Offline service "
    "backup/prepare/reconcile/recovery-status use canonical data paths, require the executor stopped and never "
    "start workers or restore old data. On Windows, service migrate also requires explicit --legacy-executable "
    "and --legacy-credentials-dir; it fences that old image and converts only the staged copy. service migrate "
    "--legacy-data-dir ABSOLUTE copies a stopped legacy dataset only into a new --data-dir, preserves the "
    "original and retains its executor lock on later Service starts. Explicit service start/restart accepts "
    "--resources, --service-binary, --gui-app and isolated-test --no-workers/--platform-ui options. devices "
    "preview holds an explicit console preview lease, prints frame JSON lines and supports --count. Raw preview "
    "commands require a live visible owner lease. Device authorization may display native UI.\n";

// The result of the write is dropped, so a closed standard error changes neither the control flow
// nor the exit status.
void write_stderr(std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); }

// Exact match of the whole command: the length test comes first, which also keeps `i` in range, so
// {"service", "migrate"} does not match `service migrate x`.
bool words_are(const Options& options, std::initializer_list<std::string_view> words) {
  if (options.words.size() != words.size()) return false;
  std::size_t i = 0;
  for (std::string_view word : words) {
    if (options.words[i++] != word) return false;
  }
  return true;
}

// The parameters (and the history password) the command reads from
// standard input; the input itself never appears in a message.
struct Input {
  // Stays an empty object when nothing is read, and also when the unlock input carries no
  // "params".
  json::Value params = json::Value::object();
  // Set only for unlock input; `watch` sends it over the connection before the command's own
  // method.
  std::optional<std::string> password;
};

// Without `params_stdin` this returns the defaults and leaves standard input untouched, so such a
// command cannot block waiting for input. `unlock_stdin` is looked at only after that test and the
// parse.
Result<Input> read_parameters(const Options& options) {
  Input input;
  if (!options.params_stdin) return input;
  auto bytes = read_input(0);
  if (!bytes) return fail(bytes.error());
  // Two layers of result: the outer one is a failed read, the inner one is empty when the input
  // was longer than the limit.
  if (!*bytes) return fail("Input exceeds control limit");
  auto value = json::parse(**bytes);
  if (!value) return fail("Invalid input JSON; contents hidden");
  if (!options.unlock_stdin) {
    // The whole document becomes the parameters; its shape is not checked at this point.
    input.params = std::move(*value);
    return input;
  }
  // Input that is not an object ends in the same failure as a missing password. For example
  // {"password":"p","params":{"id":"x"}} yields the password p and the parameters {"id":"x"}.
  const json::Value* password = value->is_object() ? value->find("password") : nullptr;
  if (password == nullptr || !password->is_string()) return fail("Unlock input requires password");
  input.password = *password->as_string();
  if (const json::Value* params = value->find("params")) input.params = *params;
  return input;
}

// Input is read and the words are routed before the runtime exists, so malformed JSON or a command
// the router refuses fails without a connection being opened.
Result<void> request(const Options& options, const std::filesystem::path& data_dir) {
  auto input = read_parameters(options);
  if (!input) return fail(input.error());
  // The router takes over the parameters and returns the ones to send; `input->params` must not be
  // read after this, while the password is still in `input` until it is moved into the watch
  // request.
  auto resolved = control::cli_routes::route(options.words, std::move(input->params));
  if (!resolved) return fail(resolved.error());
  auto created = runtime::Runtime::create({.worker_threads = 1});
  if (!created) return fail("Cannot initialize client");
  WatchRequest watched{.data_dir = data_dir,
                       .method = resolved->method,
                       .params = std::move(resolved->params),
                       .request_key = options.request_key,
                       .expected_revision = options.expected_revision,
                       .count = options.count,
                       .password = std::move(input->password)};
  auto answer = runtime::block_on(**created, watch(std::move(watched)));
  if (!answer) return fail(answer.error());
  // `resolved->method` is still valid because it was copied into the request, unlike the
  // parameters. A stream's closing summary is printed compactly so that it stays one line like the
  // records before it; a single answer is indented.
  if (is_stream(resolved->method)) return write_stdout(json::write_compact(*answer) + "\n");
  return write_stdout(json::write_pretty(*answer) + "\n");
}

// Picks the directory from the first source that applies: an explicit --data-dir, `.tovu` under
// the home directory for an installation command, or the directory bound to the running
// executable. So `service install` without the option uses the home default, while `service start`
// asks for the binding.
Result<std::filesystem::path> data_directory(const Options& options) {
  const bool installation = options.words.size() == 2 && options.words[0] == "service" &&
                            is_installation_command(options.words[1]);
  std::filesystem::path data_dir;
  if (options.data_dir) {
    data_dir = *options.data_dir;
  } else if (installation) {
    auto home = storage::paths::home_dir();
    if (!home) return fail(home.error());
    data_dir = *home / ".tovu";
  }
  // Checked before the binding is looked up, so a misplaced install option is reported as such and
  // not hidden behind a binding error.
  if (!installation && options.installation_options()) {
    return fail("Package/install options apply only to Service installation commands");
  }
  if (!options.data_dir && !installation) {
    auto bound = platform::deployment::bind_current_executable();
    if (!bound) return fail(bound.error());
    data_dir = std::move(*bound);
  }
  if (!data_dir.native().starts_with('/')) return fail("Data directory must be absolute");
  return data_dir;
}

}  // namespace

std::string usage() {
  std::string text(kUsageHead);
  text += control::cli_routes::listing();
  text += "\n\n";
  text += kUsageNotes;
  return text;
}

// The order of the tests matters: each step relies on what the earlier ones have ruled out, and
// the first family that matches ends the search.
Result<void> run(std::span<const std::string> args) {
  auto parsed = parse_options(args);
  if (!parsed) return fail(parsed.error());
  const Options& options = *parsed;
  // Comes before the option checks, so --help prints the text even when combined with options that
  // would be refused.
  if (options.help) return write_stdout(usage() + "\n");
  if (auto refused = refuse_foreign_options(options); !refused) return refused;
  // Placed ahead of `data_directory` so that a package can be inspected when no directory is given
  // and none is bound.
  if (words_are(options, {"service", "package-check"})) return package_check(options);
  auto data_dir = data_directory(options);
  if (!data_dir) return fail(data_dir.error());
  if (options.legacy_data_dir && !words_are(options, {"service", "migrate"})) {
    return fail("--legacy-data-dir applies only to service migrate");
  }
  const auto& words = options.words;
  // Guards the later uses of `words[1]`. A `service` action that none of the three predicates
  // knows falls through to `request`, where the router decides about it.
  const bool service_pair = words.size() == 2 && words[0] == "service";
  if (service_pair && is_installation_command(words[1])) return installation_command(words[1], *data_dir, options);
  if (words_are(options, {"mcp"})) return mcp::run(*data_dir);
  if (words.size() == 2 && words[0] == "hook") return run_hook(*data_dir, words[1]);
  if (service_pair && is_lifecycle_command(words[1])) return service_lifecycle(words[1], *data_dir, options);
  if (service_pair && is_offline_command(words[1])) return offline_command(words[1], *data_dir, options);
  return request(options, *data_dir);
}

int entry(std::span<const std::string> args) {
  // With the signal ignored, writing to a pipe whose reader has gone returns an error instead of
  // killing the process; `write_stdout` then reports "Cannot write output" and the normal exit
  // path is kept.
  std::signal(SIGPIPE, SIG_IGN);
  // Answered before options are parsed or a directory is resolved, so it works without either; the
  // flag must be the sole argument.
  if (args.size() == 1 && args[0] == "--runtime-role") {
    const std::string line = json::write_compact(platform::runtime_identity("cli")) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
  }
  // Decided from the raw arguments, so that even a command line the parser rejects still gets the
  // hook answer. `hook claude` and `--data-dir /d hook claude` match; other arrangements are
  // reported like ordinary commands.
  const bool hook_mode = (args.size() == 2 && args[0] == "hook") ||
                         (args.size() == 4 && args[0] == "--data-dir" && args[2] == "hook");
  // The diagnostics of the layers below (a slow storage call, a retried
  // step) go to the service log of the data directory, where the operator
  // reads the service's, not to the user on standard error.
  if (auto parsed = parse_options(args)) {
    // Failures are ignored here because `run` repeats both steps and reports them. This must
    // precede `run`, or diagnostics from its early steps would miss the log.
    if (auto data_dir = data_directory(*parsed)) storage::service_log::init_beside(*data_dir);
  }
  auto ran = run(args);
  if (hook_mode) {
    // The actual message is withheld; the caller sees just this fixed line, followed by the same
    // "{}" and status 0 as after a success.
    if (!ran) write_stderr("TOVU: notification was not delivered\n");
    (void)write_stdout("{}\n");
    return 0;
  }
  if (!ran) {
    write_stderr("TOVU: " + ran.error().message + "\n");
    return 1;
  }
  return 0;
}

}  // namespace tovu::cli
