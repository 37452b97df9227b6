// The history actions: unlocking with the password, configuring it and
// locking a session. They run one at a time under the core's
// history-action lock, which is taken before the runtime lock; hashing and
// verification run on the blocking pool with no lock held, and the lock's
// revision, copied before and compared after, voids a result that a lock
// or password change overtook.
#include <argon2.h>
#include <sys/random.h>

#include <array>
#include <vector>

#include "base/context/context.h"
#include "app/core/core.h"
#include "app/history.h"
#include "app/host/session_host.h"

namespace tovu::app::history {

namespace {

constexpr std::uint32_t kMemoryKiB = 19456;
constexpr std::uint32_t kPasses = 2;
constexpr std::uint32_t kLanes = 1;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kTagBytes = 32;
constexpr std::size_t kMaxPasswordCharacters = 256;
constexpr std::size_t kMinPasswordCharacters = 8;

std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// The screen is locked (the runtime's presence) or the host reports the
// desktop session locked.
bool session_locked(const core::Core& core, const core::runtime::Runtime& runtime) {
  return runtime.presence.locked || (core.host() && core.host()->session_locked());
}

}  // namespace

Result<std::string> hash_password(std::string_view password) {
  std::array<std::uint8_t, kSaltBytes> salt{};
  if (::getrandom(salt.data(), salt.size(), 0) != static_cast<ssize_t>(salt.size())) return fail("无法保存密码");
  const std::size_t length =
      argon2_encodedlen(kPasses, kMemoryKiB, kLanes, kSaltBytes, kTagBytes, Argon2_id);
  std::string encoded(length, '\0');
  const int rc = argon2id_hash_encoded(kPasses, kMemoryKiB, kLanes, password.data(), password.size(), salt.data(),
                                       salt.size(), kTagBytes, encoded.data(), encoded.size());
  if (rc != ARGON2_OK) return fail("无法保存密码");
  encoded.resize(std::char_traits<char>::length(encoded.c_str()));
  return encoded;
}

bool verify_password(std::string_view hash, std::string_view password) {
  argon2_type type;
  if (hash.starts_with("$argon2id$")) {
    type = Argon2_id;
  } else if (hash.starts_with("$argon2i$")) {
    type = Argon2_i;
  } else if (hash.starts_with("$argon2d$")) {
    type = Argon2_d;
  } else {
    return false;
  }
  const std::string encoded(hash);
  return argon2_verify(encoded.c_str(), password.data(), password.size(), type) == ARGON2_OK;
}

boost::asio::awaitable<Result<void>> unlock_with_password(core::Core& core, std::string password) {
  auto held = co_await core.history_action_lock().lock();
  if (characters(password) > kMaxPasswordCharacters) co_return fail("密码长度超过限制");
  std::optional<std::string> hash;
  std::uint64_t revision = 0;
  {
    auto runtime = core.runtime().lock_anyway();
    if (runtime->history.throttled()) co_return fail("尝试过于频繁，请稍后重试");
    hash = runtime->history.password_hash();
    revision = runtime->history.revision();
  }
  if (!hash) co_return Result<void>{};
  auto verify = [hash = *hash, password = std::move(password)] { return verify_password(hash, password); };
  const bool right = co_await core.runtime_handle().spawn_blocking(std::move(verify));
  {
    auto runtime = core.runtime().lock_anyway();
    if (!context::request_active() || runtime->history.revision() != revision || session_locked(core, *runtime)) {
      co_return fail(std::string(kStateChanged));
    }
    if (!right) {
      runtime->history.record_wrong_password();
      co_return fail("密码不正确");
    }
    runtime->history.grant();
    runtime->history.record_right_password();
  }
  core.changed();
  co_return Result<void>{};
}

boost::asio::awaitable<Result<void>> configure_password(core::Core& core, std::string password) {
  auto held = co_await core.history_action_lock().lock();
  if (auto open = require_unlocked(core); !open) co_return fail(open.error());
  const std::size_t count = characters(password);
  if (!password.empty() && (count < kMinPasswordCharacters || count > kMaxPasswordCharacters)) {
    co_return fail("密码须为 8–256 个字符，留空可移除密码");
  }
  const std::uint64_t r0 = core.runtime().lock_anyway()->history.revision();
  std::optional<std::string> hash;
  if (!password.empty()) {
    auto hash_work = [password = std::move(password)] { return hash_password(password); };
    auto hashed = co_await core.runtime_handle().spawn_blocking(std::move(hash_work));
    if (!hashed) co_return fail("无法保存密码");
    hash = std::move(*hashed);
  }
  auto still = [&] {
    auto runtime = core.runtime().lock_anyway();
    return context::request_active() && !runtime->history.is_locked() && runtime->history.revision() == r0;
  };
  if (!still()) co_return fail("客户端已重新锁定，请解锁后再修改密码");
  // The store call cannot run under the blocking runtime lock; the
  // history-action lock keeps the other history actions out meanwhile,
  // and the revision is checked again before the new lock takes over.
  auto stored = co_await core.db().set_meta_value(std::string(storage::db::kHistoryPasswordHashKey),
                                                  hash.value_or(std::string()));
  if (!stored) co_return fail(stored.error());
  {
    auto runtime = core.runtime().lock_anyway();
    // A lock that came in meanwhile still holds: the new password applies,
    // but nobody is unlocked by it.
    const bool overtaken = runtime->history.revision() != r0;
    HistoryLock next(hash);
    next.set_revision(runtime->history.revision() + 1);
    runtime->history = std::move(next);
    if (!overtaken) runtime->history.grant();
  }
  core.changed();
  co_return Result<void>{};
}

namespace {

// The core's own verification; a refused one names nobody.
boost::asio::awaitable<json::Value> verify_owner(core::Core& core) {
  std::string action = "verify";
  auto answer = co_await core.presence_action(std::move(action), false);
  if (!answer) co_return json::Value::object();
  co_return std::move(*answer);
}

}  // namespace

boost::asio::awaitable<Result<void>> unlock_with_face(core::Core& core, FaceCheck check) {
  auto held = co_await core.history_action_lock().lock();
  const std::uint64_t revision = core.runtime().lock_anyway()->history.revision();
  json::Value result;
  if (check) {
    result = co_await check();
  } else {
    result = co_await verify_owner(core);
  }
  const json::Value* outcome = result.find("outcome");
  const json::Value* applied = result.find("applied");
  const bool owner = outcome && outcome->as_string() && *outcome->as_string() == "owner" && applied &&
                     applied->as_bool() == std::optional<bool>(true);
  {
    auto runtime = core.runtime().lock_anyway();
    if (!owner || !context::request_active() || runtime->history.revision() != revision ||
        session_locked(core, *runtime)) {
      co_return fail(std::string(kFaceNotRecognised));
    }
    runtime->history.grant();
  }
  core.changed();
  co_return Result<void>{};
}

void lock_history(core::Core& core) {
  core.runtime().lock_anyway()->history.lock_session();
  core.changed();
}

}  // namespace tovu::app::history
