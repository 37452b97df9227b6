/*
 * Finds old application bundles by name, checks their signer and moves them into an archive
 * directory, keeping the discovery registry in step. Two paths lead to move_predecessor: run scans
 * the disk for candidates, while finish takes the one bundle a journal names. archive_previous
 * guards run with a lock, a second read of the binding and a check of the journal's phase.
 * Progress is read from where a bundle lies, so a later pass can pick up a move that stopped
 * halfway. The installed application is registered last, and the first failure ends the pass with
 * earlier moves left in place.
 */
#include "platform/install/archive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <set>
#include <thread>
#include <vector>

#include "base/process/process.h"
#include "base/text/utf8.h"
#include "base/uuid.h"
#include "platform/deployment/deployment.h"
#include "platform/install/app_target.h"
#include "platform/launch/launch.h"
#include "storage/paths.h"

namespace tovu::platform::install {
namespace {

// Callers build sibling paths from parent_path(), so both parts must be there. "/opt/TOVU.app"
// passes; "TOVU.app" has an empty parent and "/opt/" an empty file name, so both are refused.
bool has_parent(const std::filesystem::path& path) {
  return path.has_filename() && !path.parent_path().empty();
}

// lstat looks at the entry itself, so a dangling symbolic link still counts as present and blocks
// a move onto its name.
bool exists_here(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Paths on disk may hold arbitrary bytes, while the report and the registry comparison work on
// text.
std::string text_of(const std::filesystem::path& path) { return text::to_valid_utf8(path.native()); }

// Names in `dir` that are predecessor names, as paths in `parent`.
Result<void> collect(const std::filesystem::path& dir, const std::filesystem::path& parent,
                     std::set<std::filesystem::path>& out) {
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) return fail(std::string(kCannotListPredecessors), errno);
  for (;;) {
    // readdir returns null both at the end and on an error, and leaves errno alone at the end.
    // Without this reset a stale value would turn a complete listing into a failure.
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) {
      const int error = errno;
      ::closedir(stream);
      if (error != 0) return fail(std::string(kCannotReadPredecessor), error);
      return {};
    }
    const std::filesystem::path name = entry->d_name;
    // The path is built on `parent` even when the entry was found in the archive, so a name
    // present in both places becomes one candidate.
    if (archive::is_predecessor_name(name)) out.insert(parent / name);
  }
}

// A rename survives a crash only once the directory that held the name has reached the disk. The
// caller passes its own failure text, since the same errno means little without the step it
// belongs to.
Result<void> sync_directory(const std::filesystem::path& dir, std::string_view failure) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(std::string(failure), errno);
  int synced;
  do {
    synced = ::fsync(fd);
  } while (synced != 0 && errno == EINTR);
  // close may overwrite errno, so the fsync error is kept first.
  const int error = errno;
  ::close(fd);
  if (synced != 0) return fail(std::string(failure), error);
  return {};
}

// Whether the joined output has the line "failed to scan APP: -10814".
bool not_registered(const std::string& output, const std::filesystem::path& app) {
  const std::string wanted = "failed to scan " + text_of(app) + ": -10814";
  std::size_t start = 0;
  // With "a\nb" the lines run 0 to 1 and 2 to 3, then start becomes 4 and passes the size of 3.
  // When start equals the size, the last line is empty and start moves beyond it, so the loop ends
  // for empty output too.
  while (start <= output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string_view line(output.data() + start, end - start);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    // The trimmed line must match as a whole, so another path or another code in the answer does
    // not count.
    if (line == wanted) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

Result<void> Registrar::refresh(const std::filesystem::path& app, Discovery mode) const {
  process::Command command;
  command.program = program_;
  command.arguments = {mode == Discovery::register_app ? "-f" : "-u", app.string()};
  // Both streams are captured because the "not registered" line is looked for in either one.
  command.output = process::Capture{};
  command.error = process::Capture{};
  launch::clean_environment(command);
  auto child = process::spawn(command);
  if (!child) return fail(std::string(kCannotUpdateDiscovery));
  const auto deadline = process::Clock::now() + deadline_;
  // The child is polled so that the deadline can be enforced here; both early exits kill it first.
  // With the default 30 seconds and 20 ms sleeps that is at most about 1500 rounds.
  for (;;) {
    auto ended = child->try_wait();
    if (!ended) {
      child->kill();
      return fail(std::string(kDiscoveryIncomplete));
    }
    if (*ended) break;
    if (process::Clock::now() >= deadline) {
      child->kill();
      return fail(std::string(kDiscoveryIncomplete));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The child has already ended, so this call collects its exit status and captured text. A stop
  // reason other than none means the result cannot be relied on.
  auto outcome = child->wait(deadline);
  if (!outcome || outcome->stopped != process::Stop::none) return fail(std::string(kCannotReadDiscovery));
  if (outcome->exit.success()) return {};
  // Bundles are unregistered again on repeated passes, so an answer that the path is unknown
  // already is the wanted state. A registration gets no such exception.
  if (mode == Discovery::unregister_app && not_registered(outcome->output + outcome->error, app)) return {};
  return fail(std::string(kDiscoveryFailed));
}

// The embedded client is handled as a registration of its own. It goes first, and a failure there
// returns before the outer bundle is touched.
Result<void> Registrar::unregister_app(const std::filesystem::path& app) const {
  const std::filesystem::path client = app / package::kClientPath;
  struct stat info {};
  if (::stat(client.c_str(), &info) == 0) {
    if (auto checked = package::check_path(client, true); !checked) return checked;
    if (auto done = refresh(client, Discovery::unregister_app); !done) return done;
  }
  return refresh(app, Discovery::unregister_app);
}

Result<json::Value> archive_previous(const std::filesystem::path& data_dir, const ArchiveTools& tools) {
  deployment::GateOptions gate{tools.inspector.verifier, tools.inspector.deadline};
  // The lock is keyed by the application path, which is known only after the binding is read. That
  // first read is therefore unprotected and has to be repeated under the lock.
  auto first = deployment::load(data_dir, gate);
  if (!first) return fail(first.error());
  auto lock = app_lock(first->app);
  if (!lock) return fail(lock.error());
  auto second = deployment::load(data_dir, gate);
  if (!second) return fail(second.error());
  // An installation that finished between the two reads would leave the first binding, and the
  // lock taken from it, out of date.
  if (!(*first == *second)) return fail(std::string(kChangedBeforeArchival));
  auto journal = read_journal(data_dir);
  if (!journal) return fail(journal.error());
  // No journal at all is fine. In any phase but ready, a cutover may still need the old bundle
  // where the journal says it is.
  if (*journal && (*journal)->phase != kReady) return fail(std::string(kFinishRecoveryFirst));
  return archive::run(*second, tools);
}

namespace archive {

bool is_predecessor_name(const std::filesystem::path& path) {
  const std::filesystem::path file = path.filename();
  const std::string& name = file.native();
  constexpr std::string_view prefix = "TOVU.previous-";
  constexpr std::string_view suffix = ".app";
  // The prefix has 14 bytes and the suffix 4, so 18 is the shortest length at which they do not
  // overlap. It also keeps the subtraction below from wrapping around.
  if (!text::is_valid_utf8(name) || name.size() < 18 || !name.starts_with(prefix) || !name.ends_with(suffix))
    return false;
  // What lies between prefix and suffix must parse as a UUID: a name of 54 bytes leaves 54 - 14 -
  // 4 = 36.
  return uuid::parse(std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size()))
      .has_value();
}

Result<std::filesystem::path> directory(const deployment::Binding& binding) {
  if (!has_parent(binding.app)) return fail(std::string(kParentMissing));
  const std::filesystem::path parent = binding.app.parent_path();
  const std::filesystem::path archive = parent / kArchiveName;
  // Both directions are tested, because data inside the archive is as bad as the archive inside
  // the data directory.
  if (inside(archive, binding.data_dir) || inside(binding.data_dir, archive))
    return fail(std::string(kArchiveOverlapsData));
  if (auto checked = package::check_path(parent, true); !checked) return fail(checked.error());
  struct stat info {};
  // Only ENOENT leads to creation. The mode 0700 can lose bits to the umask but never gain any, so
  // a new directory has no group or other access.
  if (::lstat(archive.c_str(), &info) != 0) {
    if (errno != ENOENT) return fail(std::string(kCannotInspectArchive), errno);
    if (::mkdir(archive.c_str(), 0700) != 0) return fail(std::string(kCannotCreateArchive), errno);
  }
  if (auto checked = package::check_path(archive, true); !checked) return fail(checked.error());
  if (::lstat(archive.c_str(), &info) != 0) return fail(std::string(kCannotInspectArchiveOwner), errno);
  // This runs for a directory found as well as for one just made. Mode 0700 passes; 0750 & 077
  // leaves 050 and is refused.
  if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) return fail(std::string(kUnsafeArchive));
  return archive;
}

Result<void> check_identity(const std::filesystem::path& app, const deployment::Binding& binding,
                            const package::SigningIdentity& expected, const package::Inspector& inspector) {
  auto team = package::predecessor(app, binding.development, inspector);
  if (!team) return fail(team.error());
  auto identity = package::identity(app);
  if (!identity) return fail(identity.error());
  // The signing team must fit the binding, and team and code hash must both equal the expected
  // identity, so another build by the same signer is refused too.
  if (*team != binding.team_id || identity->team_id != expected.team_id ||
      identity->code_hash != expected.code_hash)
    return fail(std::string(kPredecessorChanged));
  return {};
}

Result<void> ensure_inactive(const std::filesystem::path& app) {
  DIR* stream = ::opendir("/proc");
  if (stream == nullptr) return fail(std::string(kCannotInspectActive), errno);
  const pid_t self = ::getpid();
  bool running = false;
  while (const dirent* entry = ::readdir(stream)) {
    std::string_view name = entry->d_name;
    int pid = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // The whole entry name must be a number: "123" is a process, while "self" and "12a" are
    // skipped. This process is left out as well.
    if (error != std::errc() || end != name.data() + name.size() || pid == self) continue;
    char target[4096];
    const std::string link = "/proc/" + std::string(name) + "/exe";
    // readlink adds no terminator and cuts long targets silently, so a result that fills the
    // buffer may be incomplete and is not compared.
    const ssize_t size = ::readlink(link.c_str(), target, sizeof target);
    // A process that ended meanwhile, or one that cannot be read.
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof target) continue;
    std::string_view path(target, static_cast<std::size_t>(size));
    // Linux appends this mark when the running executable has been unlinked. Without removing it
    // the path would not be the one the program was started from.
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted)) path.remove_suffix(deleted.size());
    if (inside(std::filesystem::path(path), app)) {
      running = true;
      break;
    }
  }
  ::closedir(stream);
  if (running) return fail(std::string(kPredecessorRunning));
  return {};
}

Result<std::filesystem::path> move_predecessor(const std::filesystem::path& predecessor,
                                               const deployment::Binding& binding,
                                               const package::SigningIdentity& expected, const ArchiveTools& tools) {
  if (!has_parent(binding.app)) return fail(std::string(kParentMissing));
  const std::filesystem::path parent = binding.app.parent_path();
  // The bundle must be a direct sibling of the installed application.
  if (!has_parent(predecessor) || !storage::paths::same_path(predecessor.parent_path(), parent) || !is_predecessor_name(predecessor))
    return fail(std::string(kOnlyNamedPredecessors));
  auto archive = directory(binding);
  if (!archive) return fail(archive.error());
  const std::filesystem::path archived = *archive / predecessor.filename();
  // Both checks and the unregistration precede the rename, so a failure in them leaves the bundle
  // at its original path. If the bundle is no longer there, an earlier pass may have moved it, and
  // work goes on at the archived place.
  if (exists_here(predecessor)) {
    if (exists_here(archived)) return fail(std::string(kArchiveExists));
    if (auto checked = check_identity(predecessor, binding, expected, tools.inspector); !checked)
      return fail(checked.error());
    if (auto checked = ensure_inactive(predecessor); !checked) return fail(checked.error());
    if (auto done = tools.registrar.unregister_app(predecessor); !done) return fail(done.error());
    if (auto moved = publish_exclusive(predecessor, archived); !moved) return fail(moved.error());
    if (auto synced = sync_directory(parent, kCannotSyncOriginal); !synced) return fail(synced.error());
  }
  // The checks are repeated at the new path, which covers a change during the move and a pass that
  // stopped right after the rename.
  if (auto checked = check_identity(archived, binding, expected, tools.inspector); !checked)
    return fail(checked.error());
  if (auto checked = ensure_inactive(archived); !checked) return fail(checked.error());
  if (auto done = tools.registrar.unregister_app(archived); !done) return fail(done.error());
  return archived;
}

Result<json::Value> run(const deployment::Binding& binding, const ArchiveTools& tools) {
  if (!has_parent(binding.app)) return fail(std::string(kParentMissing));
  const std::filesystem::path parent = binding.app.parent_path();
  auto archive = directory(binding);
  if (!archive) return fail(archive.error());
  std::set<std::filesystem::path> candidates;
  if (auto listed = collect(parent, parent, candidates); !listed) return fail(listed.error());
  // Bundles archived earlier are listed again, so they are verified, unregistered and reported on
  // each run.
  if (auto listed = collect(*archive, parent, candidates); !listed) return fail(listed.error());
  json::Array archived;
  for (const std::filesystem::path& candidate : candidates) {
    const std::filesystem::path place = *archive / candidate.filename();
    const std::filesystem::path current = exists_here(candidate) ? candidate : place;
    auto team = package::predecessor(current, binding.development, tools.inspector);
    if (!team) return fail(team.error());
    auto identity = package::identity(current);
    if (!identity) return fail(identity.error());
    // The identity just read serves as the expected one, so move_predecessor refuses a bundle that
    // is swapped after this point.
    auto moved = move_predecessor(candidate, binding, *identity, tools);
    if (!moved) return fail(moved.error());
    json::Object entry;
    entry.emplace("app", json::Value(text_of(place)));
    entry.emplace("code_hash", json::Value(identity->code_hash));
    entry.emplace("original", json::Value(text_of(candidate)));
    archived.emplace_back(std::move(entry));
  }
  if (auto done = tools.registrar.refresh(binding.app, Discovery::register_app); !done) return fail(done.error());
  json::Object report;
  report.emplace("archive_directory", json::Value(text_of(*archive)));
  report.emplace("archived", json::Value(std::move(archived)));
  report.emplace("business_data_modified", json::Value(false));
  report.emplace("service_restarted", json::Value(false));
  return json::Value(std::move(report));
}

Result<std::optional<std::filesystem::path>> finish(const Journal& journal, const ArchiveTools& tools) {
  const deployment::Binding& binding = journal.new_binding;
  if (!has_parent(binding.app)) return fail(std::string(kParentMissing));
  const std::filesystem::path name = journal.previous.filename();
  // The name is appended to the archive directory; ".." would lead back out to its parent.
  if (name.empty() || name == "." || name == "..") return fail(std::string(kInvalidPreviousPath));
  const std::filesystem::path archived = binding.app.parent_path() / kArchiveName / name;
  std::optional<std::filesystem::path> result;
  // With no recorded identity, or no bundle at either place, nothing is moved and the result stays
  // empty. Unlike run, the expected identity comes from the journal.
  if (journal.old_identity && (exists_here(journal.previous) || exists_here(archived))) {
    auto moved = move_predecessor(journal.previous, binding, *journal.old_identity, tools);
    if (!moved) return fail(moved.error());
    result = *moved;
  }
  if (auto done = tools.registrar.refresh(binding.app, Discovery::register_app); !done) return fail(done.error());
  return result;
}

}  // namespace archive
}  // namespace tovu::platform::install
