// The byte stream under the IMAP client: a TCP connection with fixed time
// limits under TLS (1.2 or later, the server's certificate and host name
// verified), and the stream that bounds reads and repairs capability lines.
//
// `open_tcp` tries each resolved address with its own connect limit;
// `tls_connect` sets the socket's read and write limits and shakes hands.
// `BoundedTlsStream` reads through an 8192-byte buffer; while the last
// command written was CAPABILITY it serves the server's bytes one line at a
// time (at most 65536 bytes) and removes spaces before the CR LF of an
// untagged capability line. Errors are `ClientError`s: a socket time-out is
// an I/O error with EAGAIN, a close of the peer (with or without
// close_notify) a lost connection.
#ifndef TOVU_INTEGRATIONS_MAIL_TRANSPORT_H_
#define TOVU_INTEGRATIONS_MAIL_TRANSPORT_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tovu::integrations::mail {

// The trust store and limits of every IMAP connection.
struct TransportSettings {
  std::string ca_pem;  // PEM trust store; empty: the system's
  std::chrono::milliseconds connect_timeout{5000};
  std::chrono::milliseconds io_timeout{20000};  // each read and write; also IDLE without a limit
};
TransportSettings transport_settings();
// Tests set their CA and short limits; production keeps the defaults.
void set_transport_settings(TransportSettings settings);

struct ClientError {
  enum class Kind { io, tls, tls_handshake, bad, no, connection_lost, parse, validation, other };
  Kind kind = Kind::other;
  int os_code = 0;         // io: the errno, 0 when there is none
  std::string_view what;   // fixed words for diagnostics; never server text
};
template <class T>
using ClientResult = std::expected<T, ClientError>;
// An I/O error of an expired socket limit (EAGAIN, EWOULDBLOCK, ETIMEDOUT).
bool is_timeout(const ClientError& error);
std::unexpected<ClientError> client_fail(ClientError::Kind kind, int os_code = 0, std::string_view what = {});

class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept;
  ~Socket();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

enum class TcpFailure { resolve, connect, interrupted };
// `interrupted` is asked before each address.
std::expected<Socket, TcpFailure> open_tcp(const std::string& host, std::uint16_t port,
                                           const std::function<bool()>& interrupted);

enum class TlsFailure { read_timeout, write_timeout, init, handshake };

class BoundedTlsStream {
 public:
  static constexpr std::size_t kReadBuffer = 8192;
  static constexpr std::size_t kCapabilityLineLimit = 65536;

  ~BoundedTlsStream();
  BoundedTlsStream(const BoundedTlsStream&) = delete;
  BoundedTlsStream& operator=(const BoundedTlsStream&) = delete;

  // Sets the socket's time limits, then verifies the server as `host`.
  static std::expected<std::unique_ptr<BoundedTlsStream>, TlsFailure> connect(Socket socket,
                                                                             const std::string& host);

  // At least one byte into `out`, at most `size`.
  ClientResult<std::size_t> read(char* out, std::size_t size);
  ClientResult<void> write(std::string_view bytes);
  // No duration: the stream's own limit; zero is refused.
  ClientResult<void> set_read_timeout(std::optional<std::chrono::nanoseconds> timeout);
  int fd() const { return socket_.fd(); }
  // Bytes read from the TLS connection so far.
  std::uint64_t bytes_read() const { return bytes_read_; }

 private:
  BoundedTlsStream() = default;
  ClientResult<std::size_t> read_tls(char* out, std::size_t size);
  ClientResult<std::size_t> fill();
  ClientResult<void> read_capability_line();
  void track_written(std::string_view bytes);

  Socket socket_;
  struct Tls;
  std::unique_ptr<Tls> tls_;
  std::string buffer_;  // bytes read from TLS, not yet served
  std::size_t buffer_pos_ = 0;
  std::string pending_;  // one repaired line
  std::size_t pending_pos_ = 0;
  std::string head_;  // the start of the outgoing line
  int head_spaces_ = 0;
  bool capability_compat_ = false;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace tovu::integrations::mail

#endif  // TOVU_INTEGRATIONS_MAIL_TRANSPORT_H_
