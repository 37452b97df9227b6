/*
 * Opens the managed environment file, answers lookups from its two layers and installs the store
 * that the process shares. open reads and parses the file once; lookups then try the constant
 * process_ map without locking, and the file values under the lock of values_. For changes,
 * read_file, write_file and restore_file touch only the disk and its health mark, while
 * current_value and set_in_memory touch only the map. None of these takes save_, so serialising a
 * whole change is left to the code that calls them.
 */
#include "storage/env_file/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

#include "base/text/utf8.h"
#include "storage/private_files.h"

extern char** environ;

namespace tovu::storage::env_file {
namespace {

constexpr const char* kValuesUnavailable = "环境配置不可用";

// Sets the file's mode to 0600 without following a symbolic link; a file
// that is gone meanwhile needs nothing.
Result<void> restrict_mode(const std::filesystem::path& path) {
  int fd;
  do {
    // O_NONBLOCK keeps the open from waiting for a writer should the path name a FIFO. Setting the
    // mode through the descriptor applies it to the file opened here, even if the path is replaced
    // meanwhile.
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    return fail("无法限制 .env 权限", errno);
  }
  int rc;
  do {
    rc = ::fchmod(fd, S_IRUSR | S_IWUSR);
  } while (rc != 0 && errno == EINTR);
  // Kept before close, which may overwrite errno.
  const int error = rc != 0 ? errno : 0;
  ::close(fd);
  if (rc != 0) return fail("无法限制 .env 权限", error);
  return {};
}

// The file's bytes within the document bound, or none when it is missing.
Result<std::optional<std::string>> read_bytes(const std::filesystem::path& path) {
  auto bytes = private_files::read(path, kDocumentLimit);
  if (!bytes) return fail(std::move(bytes.error()));
  // A missing file skips both checks and is passed on as an empty optional, which open parses as
  // an empty document.
  if (*bytes) {
    if ((*bytes)->size() > kDocumentLimit) return fail("Environment document exceeds its size bound");
    if (!text::is_valid_utf8(**bytes)) return fail("Environment document must be UTF-8");
  }
  return bytes;
}

// writer serialises installers only. Readers go by installed, which is set after store and never
// cleared, so store must not be assigned again once the flag is true.
struct GlobalSlot {
  std::mutex writer;
  std::shared_ptr<EnvStore> store;
  std::atomic<bool> installed{false};
};

GlobalSlot& global_slot() {
  static GlobalSlot slot;
  return slot;
}

}  // namespace

EnvStore::EnvStore(std::filesystem::path path, Variables process, Variables launch, Variables values)
    : path_(std::move(path)),
      process_(std::move(process)),
      launch_(std::move(launch)),
      leases_(std::make_shared<LeaseRegistry>()),
      values_(std::move(values)) {}

// Each step stops at the first failure. Parsing precedes the mode change, so a document that does
// not parse keeps the mode it had.
Result<std::shared_ptr<EnvStore>> EnvStore::open(const std::filesystem::path& data_dir, Variables process,
                                                 Variables launch) {
  if (auto made = private_files::directory(data_dir); !made) return fail(std::move(made.error()));
  const std::filesystem::path path = data_dir / kFileName;
  auto bytes = read_bytes(path);
  if (!bytes) return fail(std::move(bytes.error()));
  auto values = parse_document(bytes->value_or(std::string()), launch);
  if (!values) return fail(std::move(values.error()));
  if (*bytes) {
    if (auto restricted = restrict_mode(path); !restricted) return fail(std::move(restricted.error()));
  }
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<EnvStore>(
      new EnvStore(path, std::move(process), std::move(launch), std::move(*values)));
}

std::optional<std::string> EnvStore::get(std::string_view name) const {
  if (auto found = process_.find(name); found != process_.end()) return found->second;
  return file_value(name);
}

// Answers none both for an unknown name and for a poisoned lock; a caller that must tell them
// apart needs current_value, which fails in the second case.
std::optional<std::string> EnvStore::file_value(std::string_view name) const {
  auto values = values_.lock_anyway();
  if (values_.is_poisoned()) return std::nullopt;
  if (auto found = values->find(name); found != values->end()) return found->second;
  return std::nullopt;
}

std::optional<std::string_view> EnvStore::origin(std::string_view name) const {
  if (process_.contains(name)) return kProcessEnv;
  auto values = values_.lock_anyway();
  if (values_.is_poisoned()) return std::nullopt;
  if (values->contains(name)) return kEnvFile;
  return std::nullopt;
}

// Unlike get, this does not test is_poisoned, so with a broken values lock the two can differ:
// entry still finds a file value where get answers none.
std::optional<Entry> EnvStore::entry(std::string_view name) const {
  if (auto found = process_.find(name); found != process_.end()) {
    return Entry{found->second, std::string(kProcessEnv)};
  }
  auto values = values_.lock_anyway();
  if (auto found = values->find(name); found != values->end()) {
    return Entry{found->second, std::string(kEnvFile)};
  }
  return std::nullopt;
}

// The count goes up before the lease object exists, and the inner block drops the table's lock
// before the lease is built. A name without a count starts at 0 and becomes 1; a second lease
// makes it 2.
Result<CredentialLease> EnvStore::lease(std::string_view name) {
  {
    auto counts = leases_->lock("Credential usage state unavailable");
    if (!counts) return fail(std::move(counts.error()));
    auto [entry, inserted] = (*counts)->try_emplace(std::string(name), 0);
    ++entry->second;
  }
  return CredentialLease(std::string(name), leases_);
}

// The hold ends on return, so the answer may be outdated at once. Code that must act on it while
// no new lease can start keeps its own hold_leases and asks that.
Result<bool> EnvStore::in_use(std::string_view name) const {
  auto hold = hold_leases();
  if (!hold) return fail(std::move(hold.error()));
  return hold->leased(name);
}

Result<LeaseHold> EnvStore::hold_leases() const {
  auto counts = leases_->lock("Credential usage state unavailable");
  if (!counts) return fail(std::move(counts.error()));
  return LeaseHold(std::move(*counts));
}

Result<std::optional<std::string>> EnvStore::read_file() const { return read_bytes(path_); }

Result<std::optional<std::string>> EnvStore::current_value(std::string_view name) {
  auto values = values_.lock(kValuesUnavailable);
  if (!values) return fail(std::move(values.error()));
  if (auto found = (*values)->find(name); found != (*values)->end()) return found->second;
  return std::optional<std::string>();
}

// Setting no value erases the name, and erasing an absent name succeeds. *replaced is written only
// when the name had a value, so the caller should pass it in empty to recognise a variable that
// was absent.
Result<void> EnvStore::set_in_memory(std::string_view name, const std::optional<std::string>& value,
                                     std::optional<std::string>* replaced) {
  auto values = values_.lock(kValuesUnavailable);
  if (!values) return fail(std::move(values.error()));
  auto found = (*values)->find(name);
  if (replaced && found != (*values)->end()) *replaced = found->second;
  if (!value) {
    if (found != (*values)->end()) (*values)->erase(found);
  } else if (found != (*values)->end()) {
    found->second = *value;
  } else {
    (*values)->emplace(std::string(name), *value);
  }
  return {};
}

// written is the content the file is expected to hold now. Without previous bytes there was no
// file before the change, so going back means removing it rather than writing an empty one.
Result<void> EnvStore::restore_file(const std::optional<std::string>& previous, const std::string& written) const {
  if (!previous) return private_files::remove(path_, written);
  return write_file(*previous, written);
}

// Passes the outcome through health_, which is mutable so that const callers such as restore_file
// can update it too.
Result<void> EnvStore::write_file(std::string_view data, const std::optional<std::string>& expected) const {
  return health_.record_file_write(private_files::write(path_, data, expected));
}

void EnvStoreFaults::break_values_lock(EnvStore& store) { store.values_.lock_anyway().poison(); }
void EnvStoreFaults::break_save_lock(EnvStore& store) { store.save_.break_lock(); }
void EnvStoreFaults::break_lease_lock(EnvStore& store) { store.leases_->lock_anyway().poison(); }

// Splits at the first equals sign, so "A=b=c" gives A the value "b=c". Text without one is
// skipped, and of duplicate names the first is kept because try_emplace does not overwrite.
Variables launch_environment() {
  Variables variables;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    variables.try_emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
  }
  return variables;
}

// A null store is refused without setting the flag, so a later call can still install one.
Result<void> set_global(std::shared_ptr<EnvStore> store) {
  GlobalSlot& slot = global_slot();
  std::lock_guard<std::mutex> guard(slot.writer);
  if (slot.installed.load(std::memory_order_acquire)) return fail("环境配置已初始化");
  if (!store) return fail("环境配置尚未初始化");
  slot.store = std::move(store);
  // Must follow the assignment of store: the release here pairs with the acquire load in global,
  // which then reads the pointer without taking writer.
  slot.installed.store(true, std::memory_order_release);
  return {};
}

Result<std::shared_ptr<EnvStore>> global() {
  GlobalSlot& slot = global_slot();
  if (!slot.installed.load(std::memory_order_acquire)) return fail("环境配置尚未初始化");
  return slot.store;
}

}  // namespace tovu::storage::env_file
