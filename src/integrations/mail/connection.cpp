#include "integrations/mail/connection.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/uuid.h"
#include "base/wipe.h"
#include "integrations/mail/password.h"
#include "storage/env_file/store.h"

namespace tovu::integrations::mail {
namespace {

using domain::model::jobs::MailConfig;
using Kind = ClientError::Kind;

constexpr std::string_view kRequired = "Mail source ID, host, username, and mailbox are required";
constexpr std::string_view kAuthMode = "IMAP auth_mode must be password or xoauth2";
constexpr std::string_view kHostOrPort = "IMAP host or TLS port is invalid";
constexpr std::string_view kUserOrMailbox = "IMAP username or mailbox is invalid";
constexpr std::string_view kSecretEnv = "Mail secret environment variable must use a TOVU_ name";
constexpr std::string_view kRegister = "Could not register IMAP refresh connection";
constexpr std::string_view kRegistryUnavailable = "IMAP refresh registry is unavailable";
constexpr std::string_view kReadTimeout = "Could not set IMAP read timeout";
constexpr std::string_view kWriteTimeout = "Could not set IMAP write timeout";
constexpr std::string_view kTlsInit = "Could not initialize IMAP TLS";

bool host_character_refused(char32_t c) { return c == '/' || c == '@' || c == '\\' || text::is_white_space(c); }

bool host_valid(std::string_view host) {
  if (host.size() > 253) return false;
  for (const text::Scalar s : text::scalars(host)) {
    if (host_character_refused(s.value)) return false;
  }
  return true;
}

bool secret_env_valid(std::string_view name) {
  if (name.size() < 5 || !name.starts_with("TOVU_")) return false;
  for (const char c : name) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!allowed) return false;
  }
  return true;
}

// The lease is held for as long as the answer lives.
Result<std::optional<storage::env_file::CredentialLease>> lease_credential(const MailConfig& config) {
  auto store = storage::env_file::global();
  if (!store || !*store || config.secret_env.empty()) return std::optional<storage::env_file::CredentialLease>();
  auto lease = (*store)->lease(config.secret_env);
  if (!lease) return fail(std::move(lease.error()));
  return std::optional<storage::env_file::CredentialLease>(std::move(*lease));
}

Result<void> authenticate(Session& session, const MailConfig& config, std::string_view secret) {
  if (config.auth_mode.size() == 7 && text::equals_ignoring_ascii_case(config.auth_mode, "xoauth2")) {
    constexpr std::string_view kLabel = "XOAUTH2 认证";
    if (config.username.find('\x01') != std::string::npos || secret.find('\x01') != std::string_view::npos) {
      return fail(protocol::classify(kLabel, ClientError{Kind::validation, 0, "0x01 in an XOAUTH2 argument"}));
    }
    bool answered = false;
    auto respond = [&](std::string_view) {
      if (answered) return std::string();
      answered = true;
      std::string bytes = "user=" + config.username + "\x01" + "auth=Bearer ";
      bytes.append(secret);
      bytes += "\x01\x01";
      return bytes;
    };
    if (auto done = session.authenticate("XOAUTH2", respond); !done) {
      return fail(protocol::classify(kLabel, done.error()));
    }
    return {};
  }
  if (auto done = session.login(config.username, secret); !done) {
    return fail(protocol::classify("认证", done.error()));
  }
  return {};
}

}  // namespace

Result<IdleInterrupt> IdleInterrupt::create(std::string_view source_id, RefreshRegistry& registry,
                                            const RefreshGeneration& generation, std::uint64_t snapshot) {
  auto random = uuid::generate_v4_hyphenated();
  if (!random) return fail(std::string(kRegister));
  return IdleInterrupt(std::string(source_id) + ":" + *random, registry, generation, snapshot);
}

IdleInterrupt::IdleInterrupt(IdleInterrupt&& other) noexcept
    : id_(std::exchange(other.id_, std::string())),
      registry_(other.registry_),
      generation_(other.generation_),
      snapshot_(other.snapshot_) {}

IdleInterrupt::~IdleInterrupt() {
  if (id_.empty()) return;
  auto entries = registry_->lock();
  if (!entries) return;
  if (auto found = (*entries)->find(id_); found != (*entries)->end()) {
    ::close(found->second);
    (*entries)->erase(found);
  }
}

bool IdleInterrupt::interrupted() const { return generation_->load(std::memory_order_seq_cst) != snapshot_; }

Result<void> IdleInterrupt::register_socket(int fd) {
  const int duplicate = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (duplicate < 0) return fail(std::string(kRegister));
  auto entries = registry_->lock(std::string(kRegistryUnavailable));
  if (!entries) {
    ::close(duplicate);
    return fail(std::move(entries.error()));
  }
  if (interrupted()) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(duplicate);
    return fail(std::string(kRefreshRequested));
  }
  auto [at, inserted] = (*entries)->try_emplace(id_, duplicate);
  if (!inserted) {
    ::close(at->second);
    at->second = duplicate;
  }
  return {};
}

std::optional<ConfigFault> config_fault(const MailConfig& config) {
  constexpr std::string_view kBlank = "must not be blank";
  constexpr std::string_view kLine = "must be at most 1024 bytes without control characters";
  if (text::trim(config.id).empty()) return ConfigFault{"id", kBlank, kRequired};
  if (text::trim(config.host).empty()) return ConfigFault{"host", kBlank, kRequired};
  if (text::trim(config.username).empty()) return ConfigFault{"username", kBlank, kRequired};
  if (config.mailboxes().empty()) return ConfigFault{"mailbox", "must name a folder", kRequired};
  if (!config.auth_mode.empty()) {
    const std::string mode = text::ascii_lower(config.auth_mode);
    if (mode != "password" && mode != "xoauth2") {
      return ConfigFault{"auth_mode", "must be `password` or `xoauth2`", kAuthMode};
    }
  }
  if (config.port == 0) return ConfigFault{"port", "must be from 1 to 65535", kHostOrPort};
  if (!host_valid(config.host)) {
    return ConfigFault{"host", "must be at most 253 bytes without blanks, `/`, `@` or `\\`", kHostOrPort};
  }
  if (config.username.size() > 1024 || text::has_control(config.username)) {
    return ConfigFault{"username", kLine, kUserOrMailbox};
  }
  if (config.mailbox.size() > 1024 || text::has_control(config.mailbox)) {
    return ConfigFault{"mailbox", kLine, kUserOrMailbox};
  }
  if (!config.secret_env.empty() && !secret_env_valid(config.secret_env)) {
    return ConfigFault{"secret_env", "must be a name of TOVU_ and letters, digits or _", kSecretEnv};
  }
  return std::nullopt;
}

Result<void> validate_config(const MailConfig& config) {
  if (auto fault = config_fault(config)) return fail(std::string(fault->text));
  return {};
}

Result<Session> connect_authenticated(const MailConfig& config, IdleInterrupt* interrupt, std::string_view secret) {
  auto lease = lease_credential(config);
  if (!lease) return fail(std::move(lease.error()));
  if (auto valid = validate_config(config); !valid) return fail(std::move(valid.error()));

  auto interrupted = [interrupt] { return interrupt != nullptr && interrupt->interrupted(); };
  auto socket = open_tcp(config.host, config.port, interrupted);
  if (!socket) {
    switch (socket.error()) {
      case TcpFailure::resolve:
        return fail(std::string(kDns));
      case TcpFailure::interrupted:
        return fail(std::string(kRefreshRequested));
      case TcpFailure::connect:
        return fail(std::string(kTcp));
    }
  }
  if (interrupt != nullptr) {
    if (auto registered = interrupt->register_socket(socket->fd()); !registered) {
      return fail(std::move(registered.error()));
    }
  }
  auto stream = BoundedTlsStream::connect(std::move(*socket), config.host);
  if (!stream) {
    switch (stream.error()) {
      case TlsFailure::read_timeout:
        return fail(std::string(kReadTimeout));
      case TlsFailure::write_timeout:
        return fail(std::string(kWriteTimeout));
      case TlsFailure::init:
        return fail(std::string(kTlsInit));
      case TlsFailure::handshake:
        protocol::log_stage_failure("TLS 握手");
        return fail(std::string(kTlsHandshake));
    }
  }
  Session session(std::move(*stream));
  if (auto greeted = session.read_greeting(); !greeted) {
    return fail(protocol::classify("服务器问候", greeted.error()));
  }
  auto authenticated =
      protocol::guarded_stage("认证", [&]() -> Result<void> { return authenticate(session, config, secret); });
  if (!authenticated) return fail(std::move(authenticated.error()));
  return session;
}

Result<Session> connect_with_refresh(const MailConfig& config, IdleInterrupt* interrupt) {
  auto lease = lease_credential(config);
  if (!lease) return fail(std::move(lease.error()));
  if (interrupt != nullptr && interrupt->interrupted()) return fail(std::string(kRefreshRequested));
  auto secret = password(config);
  if (!secret) return fail(std::move(secret.error()));
  auto session = connect_authenticated(config, interrupt, *secret);
  wipe::zero(*secret);
  return session;
}

namespace protocol {

// The categories of a classified failure.
constexpr std::string_view kTimedOut = "网络超时，请检查网络或代理";
constexpr std::string_view kDropped = "网络连接中断，请重试";
constexpr std::string_view kTlsFailed = "TLS 握手或证书校验失败";
constexpr std::string_view kServerBad = "服务器返回 BAD，拒绝了命令（IMAP_SERVER_BAD）";
constexpr std::string_view kLoginRefused = "服务器拒绝认证，请检查账号、专用授权码及 IMAP 是否已启用";
constexpr std::string_view kRequestRefused = "服务器拒绝请求，请检查邮箱权限或文件夹设置";
constexpr std::string_view kUnparsed = "客户端无法解析服务器协议响应（IMAP_PARSE）";
constexpr std::string_view kInvalidArguments = "参数格式无效";
constexpr std::string_view kProtocolFailed = "协议处理失败";

std::string classify(std::string_view label, const ClientError& error) {
  std::string_view category;
  switch (error.kind) {
    case Kind::io:
      category = is_timeout(error) ? kTimedOut : kDropped;
      break;
    case Kind::tls:
    case Kind::tls_handshake:
      category = kTlsFailed;
      break;
    case Kind::bad:
      category = kServerBad;
      break;
    case Kind::no:
      category = label == "认证" ? kLoginRefused : kRequestRefused;
      break;
    case Kind::connection_lost:
      category = kDropped;
      break;
    case Kind::parse:
      category = kUnparsed;
      break;
    case Kind::validation:
      category = kInvalidArguments;
      break;
    case Kind::other:
      category = kProtocolFailed;
      break;
  }
  log::warn("IMAP_ERROR stage=" + std::string(label) + " category=" + std::string(category));
  return "IMAP " + std::string(label) + "：" + std::string(category);
}

std::optional<std::string_view> category_of(std::string_view text) {
  static constexpr std::string_view kCategories[] = {
      kTimedOut, kDropped, kTlsFailed, kServerBad, kLoginRefused, kRequestRefused, kUnparsed, kInvalidArguments,
      kProtocolFailed};
  constexpr std::string_view kSeparator = "：";
  if (!text.starts_with("IMAP ")) return std::nullopt;
  for (const std::string_view category : kCategories) {
    if (text.ends_with(category) && text.substr(0, text.size() - category.size()).ends_with(kSeparator)) {
      return category;
    }
  }
  return std::nullopt;
}

std::string worker_error(std::string_view label, TaskFailure failure) {
  const std::string_view kind = failure == TaskFailure::panicked ? "内部异常" : "任务被取消";
  log::error("IMAP_WORKER_ERROR action=" + std::string(label) + " kind=" + std::string(kind) + "; payload redacted");
  return "IMAP " + std::string(label) + "：" + std::string(kind) + "，请重试；重复出现时请反馈此阶段信息";
}

void log_stage_failure(std::string_view label) {
  log::warn("IMAP_OPERATION_FAILED stage=" + std::string(label) + "; response omitted");
}

std::string internal_fault(std::string_view label) {
  log::error("IMAP_INTERNAL_PANIC stage=" + std::string(label) + "; panic payload redacted");
  return "IMAP 程序内部异常（" + std::string(label) + "），不是已确认的密码错误；请保留此阶段信息";
}

}  // namespace protocol
}  // namespace tovu::integrations::mail
