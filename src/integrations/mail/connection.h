// One authenticated, read-only IMAP session for one mail source, and the
// shared failure texts of every IMAP step.
//
// `connect_authenticated` checks the configuration, resolves the host,
// connects (5 s per address), registers the socket for a refresh when given
// an interrupt, sets the 20 s socket limits, shakes hands over TLS, reads
// the greeting and logs in (LOGIN, or AUTHENTICATE XOAUTH2 when `auth_mode`
// says so). `connect_with_refresh` first leases the credential, tests the
// interrupt and looks the secret up. Every failure is a short user text;
// the server's own text is never shown or logged.
//
// An `IdleInterrupt` ties one operation to the core's refresh registry and
// check generation: a credential change moves the generation on and shuts
// the registered socket down, so a blocked read ends at once. Dropping the
// handle removes its registration.
//
// `guarded_stage` and `plain_stage` run one named step and log its failure
// ("IMAP_OPERATION_FAILED stage=<label>; response omitted"); the guarded
// form also turns an exception into the internal-fault text.
#ifndef TOVU_INTEGRATIONS_MAIL_CONNECTION_H_
#define TOVU_INTEGRATIONS_MAIL_CONNECTION_H_

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/log.h"
#include "base/sync/guarded.h"
#include "domain/model/jobs/mail_config.h"
#include "integrations/mail/client.h"
#include "integrations/mail/transport.h"

namespace tovu::integrations::mail {

inline constexpr std::string_view kRefreshRequested = "IMAP refresh requested";
inline constexpr std::string_view kDns = "IMAP DNS 解析失败，请检查服务器地址和网络";
inline constexpr std::string_view kTcp = "IMAP TCP 连接失败，请检查网络、代理和 TLS 端口";
inline constexpr std::string_view kTlsHandshake = "IMAP TLS 握手或证书校验失败，请检查服务器和网络代理";

// Interrupt id -> duplicate of that operation's socket.
using RefreshRegistry = sync::Guarded<std::map<std::string, int>>;
using RefreshGeneration = std::atomic<std::uint64_t>;

class IdleInterrupt {
 public:
  // The id is "<source id>:<random UUID>".
  static Result<IdleInterrupt> create(std::string_view source_id, RefreshRegistry& registry,
                                      const RefreshGeneration& generation, std::uint64_t snapshot);
  IdleInterrupt(IdleInterrupt&& other) noexcept;
  IdleInterrupt& operator=(IdleInterrupt&&) = delete;
  ~IdleInterrupt();

  bool interrupted() const;
  const std::string& id() const { return id_; }
  // Registers a duplicate of `fd` under the id; refused (and the socket
  // shut down) once interrupted.
  Result<void> register_socket(int fd);

 private:
  IdleInterrupt(std::string id, RefreshRegistry& registry, const RefreshGeneration& generation,
                std::uint64_t snapshot)
      : id_(std::move(id)), registry_(&registry), generation_(&generation), snapshot_(snapshot) {}

  std::string id_;
  RefreshRegistry* registry_;
  const RefreshGeneration* generation_;
  std::uint64_t snapshot_;
};

// What is wrong with a mailbox configuration: the member and the rule it
// breaks ("port", "must be from 1 to 65535"), and the text validate_config
// fails with for it; none for a configuration that may be used.
struct ConfigFault {
  std::string_view field;
  std::string_view rule;
  std::string_view text;
};
std::optional<ConfigFault> config_fault(const domain::model::jobs::MailConfig& config);
// The first fault's text: "Mail source ID, host, username, and mailbox are
// required", "IMAP host or TLS port is invalid", ...
Result<void> validate_config(const domain::model::jobs::MailConfig& config);

Result<Session> connect_authenticated(const domain::model::jobs::MailConfig& config, IdleInterrupt* interrupt,
                                      std::string_view secret);
Result<Session> connect_with_refresh(const domain::model::jobs::MailConfig& config, IdleInterrupt* interrupt);

namespace protocol {

// "IMAP <label>：<category>", logged as "IMAP_ERROR stage=<label> category=<category>".
std::string classify(std::string_view label, const ClientError& error);
// The category of a text `classify` made, else none.
std::optional<std::string_view> category_of(std::string_view text);

enum class TaskFailure { panicked, cancelled };
// "IMAP <label>：<kind>，请重试；重复出现时请反馈此阶段信息".
std::string worker_error(std::string_view label, TaskFailure failure);

void log_stage_failure(std::string_view label);
std::string internal_fault(std::string_view label);

template <class F>
auto plain_stage(std::string_view label, F&& body) -> decltype(body()) {
  auto result = body();
  if (!result) log_stage_failure(label);
  return result;
}

template <class F>
auto guarded_stage(std::string_view label, F&& body) -> decltype(body()) {
  try {
    return plain_stage(label, body);
  } catch (...) {
    return fail(internal_fault(label));
  }
}

}  // namespace protocol
}  // namespace tovu::integrations::mail

#endif  // TOVU_INTEGRATIONS_MAIL_CONNECTION_H_
