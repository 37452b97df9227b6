/*
 * Opens a TCP connection, wraps it in TLS and offers blocking reads and writes that end at a time
 * limit. open_tcp yields a connected Socket, which BoundedTlsStream::connect takes over and
 * handshakes on. The limits are the socket's own SO_RCVTIMEO and SO_SNDTIMEO, so an expired wait
 * returns as an io error that is_timeout recognises. Written lines are watched for a CAPABILITY
 * command; while that is the last line sent, reads go line by line through pending_ so trailing
 * spaces in the answer can be cut. Settings are shared by the process and copied out under
 * settings_mutex.
 */
#include "integrations/mail/transport.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <strings.h>
#include <mutex>

#include <fcntl.h>

#include "base/log.h"

namespace tovu::integrations::mail {
namespace {

// Guards the object in settings_value(), which hands out a bare reference: lock first, and copy or
// assign before unlocking.
std::mutex settings_mutex;
TransportSettings& settings_value() {
  static TransportSettings value;
  return value;
}

// Holds SIGPIPE back for this thread while OpenSSL writes to a socket the
// peer (or a refresh) may have closed: the write fails with EPIPE instead of
// ending the process.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE pending before the hold is not ours; the destructor then leaves it pending instead
    // of swallowing it.
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~SigpipeHeld() {
    const int saved = errno;
    // Consumes a SIGPIPE raised during the hold, without waiting. This must come before the old
    // mask returns, or the signal would be delivered then. With none pending, sigtimedwait fails
    // with EAGAIN and the loop ends.
    if (!was_pending_) {
      const timespec no_wait{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &no_wait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    errno = saved;
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool was_pending_ = false;
};

// Splits a duration into seconds and microseconds: 1.5 s gives 1 and 500000. An all-zero timeval
// would mean "no timeout" to the socket, so a remainder below one microsecond, such as 500 ns, is
// raised to 1.
timeval to_timeval(std::chrono::nanoseconds d) {
  timeval tv{};
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(d);
  tv.tv_sec = static_cast<time_t>(std::min<std::int64_t>(seconds.count(), LLONG_MAX));
  const auto rest = d - seconds;
  tv.tv_usec = static_cast<suseconds_t>(rest.count() / 1000);
  if (tv.tv_sec == 0 && tv.tv_usec == 0 && rest.count() != 0) tv.tv_usec = 1;
  return tv;
}

bool set_timeout(int fd, int option, std::chrono::nanoseconds d) {
  const timeval tv = to_timeval(d);
  return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

// Expects a non-blocking socket: connect then returns EINPROGRESS at once and poll does the
// waiting, up to `limit`.
bool connect_within(int fd, const sockaddr* address, socklen_t length, std::chrono::milliseconds limit) {
  if (::connect(fd, address, length) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd waiting{fd, POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&waiting, 1, static_cast<int>(limit.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  // poll also wakes when the connection was refused, so SO_ERROR decides whether it really stands.
  int error = 0;
  socklen_t size = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// The scratch is sized for IPv6 and so holds either form; only the parse result matters.
bool is_ip_literal(const std::string& host) {
  in6_addr scratch{};
  return ::inet_pton(AF_INET, host.c_str(), &scratch) == 1 || ::inet_pton(AF_INET6, host.c_str(), &scratch) == 1;
}

// With an empty `pem` the system's default certificate paths are used; otherwise only the given
// certificates are loaded, and at least one must be added. The store keeps its own reference, so
// each parsed certificate is freed here.
bool load_trust(SSL_CTX* context, const std::string& pem) {
  if (pem.empty()) return SSL_CTX_set_default_verify_paths(context) == 1;
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return false;
  X509_STORE* store = SSL_CTX_get_cert_store(context);
  int added = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, cert) == 1) ++added;
    X509_free(cert);
  }
  BIO_free(bio);
  // The loop ends when PEM reading fails at the end of the text, which leaves an entry in
  // OpenSSL's error queue; left there, it could confuse a later SSL_get_error.
  ERR_clear_error();
  return added > 0;
}

}  // namespace

TransportSettings transport_settings() {
  std::lock_guard lock(settings_mutex);
  return settings_value();
}

// An open stream keeps the timeouts already set on its socket; a new io_timeout reaches it only
// through set_read_timeout without a value.
void set_transport_settings(TransportSettings settings) {
  std::lock_guard lock(settings_mutex);
  settings_value() = std::move(settings);
}

// An expired SO_RCVTIMEO or SO_SNDTIMEO shows up as EAGAIN, not as ETIMEDOUT, so both count.
bool is_timeout(const ClientError& error) {
  return error.kind == ClientError::Kind::io &&
         (error.os_code == EAGAIN || error.os_code == EWOULDBLOCK || error.os_code == ETIMEDOUT);
}

std::unexpected<ClientError> client_fail(ClientError::Kind kind, int os_code, std::string_view what) {
  return std::unexpected<ClientError>(ClientError{kind, os_code, what});
}

// Closes the descriptor held so far and leaves `other` at -1, so that one Socket closes each
// descriptor.
Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Socket::~Socket() {
  if (fd_ >= 0) ::close(fd_);
}

// Tries the resolved addresses in order and returns the first that connects. The connect limit
// applies to each address, not to the whole call, and does not cover name resolution.
// `interrupted` may be empty; it is asked before each attempt, not during one.
std::expected<Socket, TcpFailure> open_tcp(const std::string& host, std::uint16_t port,
                                           const std::function<bool()>& interrupted) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    return std::unexpected(TcpFailure::resolve);
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
  const auto limit = transport_settings().connect_timeout;
  for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
    if (interrupted && interrupted()) return std::unexpected(TcpFailure::interrupted);
    Socket socket(::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol));
    if (socket.fd() < 0) continue;
    if (!connect_within(socket.fd(), at->ai_addr, at->ai_addrlen, limit)) continue;
    // Back to blocking mode: the socket timeouts set later have no effect on a non-blocking
    // descriptor.
    const int flags = ::fcntl(socket.fd(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.fd(), F_SETFL, flags & ~O_NONBLOCK) < 0) continue;
    return socket;
  }
  return std::unexpected(TcpFailure::connect);
}

// Owns the OpenSSL handles. SSL_set_fd does not pass on ownership of the descriptor, so freeing
// `ssl` leaves closing it to the Socket.
struct BoundedTlsStream::Tls {
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;
  ~Tls() {
    if (ssl != nullptr) SSL_free(ssl);
    if (context != nullptr) SSL_CTX_free(context);
  }
};

BoundedTlsStream::~BoundedTlsStream() = default;

std::expected<std::unique_ptr<BoundedTlsStream>, TlsFailure> BoundedTlsStream::connect(Socket socket,
                                                                                      const std::string& host) {
  const auto limit = transport_settings().io_timeout;
  // Set before the handshake so that its reads and writes are bounded too.
  if (!set_timeout(socket.fd(), SO_RCVTIMEO, limit)) return std::unexpected(TlsFailure::read_timeout);
  if (!set_timeout(socket.fd(), SO_SNDTIMEO, limit)) return std::unexpected(TlsFailure::write_timeout);

  std::unique_ptr<BoundedTlsStream> stream(new BoundedTlsStream());
  stream->socket_ = std::move(socket);
  stream->tls_ = std::make_unique<Tls>();
  Tls& tls = *stream->tls_;
  tls.context = SSL_CTX_new(TLS_client_method());
  bool configured = tls.context != nullptr && SSL_CTX_set_min_proto_version(tls.context, TLS1_2_VERSION) == 1 &&
                    load_trust(tls.context, transport_settings().ca_pem);
  if (configured) {
    SSL_CTX_set_verify(tls.context, SSL_VERIFY_PEER, nullptr);
    // A peer that closes without close_notify is then reported as SSL_ERROR_ZERO_RETURN, which
    // read_tls turns into connection_lost rather than a tls error.
    SSL_CTX_set_options(tls.context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    tls.ssl = SSL_new(tls.context);
    configured = tls.ssl != nullptr && SSL_set_fd(tls.ssl, stream->socket_.fd()) == 1;
  }
  if (configured) {
    // An IP address is matched against the certificate's address entries and sends no SNI, which
    // carries only host names. A name needs both calls: one tells the server which certificate to
    // present, the other makes verification check it.
    if (is_ip_literal(host)) {
      configured = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(tls.ssl), host.c_str()) == 1;
    } else {
      configured = SSL_set_tlsext_host_name(tls.ssl, host.c_str()) == 1 && SSL_set1_host(tls.ssl, host.c_str()) == 1;
    }
  }
  if (!configured) {
    ERR_clear_error();
    return std::unexpected(TlsFailure::init);
  }
  int shaken;
  {
    SigpipeHeld held;
    shaken = SSL_connect(tls.ssl);
  }
  if (shaken != 1 || SSL_get_verify_result(tls.ssl) != X509_V_OK) {
    ERR_clear_error();
    return std::unexpected(TlsFailure::handshake);
  }
  stream->buffer_.reserve(kReadBuffer);
  return stream;
}

// One SSL_read, with its outcome mapped to ClientError. Success is at least one byte; the end of
// the stream is an error (connection_lost), never a count of 0.
ClientResult<std::size_t> BoundedTlsStream::read_tls(char* out, std::size_t size) {
  const int wanted = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
  int got;
  int saved;
  {
    SigpipeHeld held;  // a read may answer the peer (alerts, key updates)
    errno = 0;
    got = SSL_read(tls_->ssl, out, wanted);
    saved = errno;
  }
  if (got > 0) {
    bytes_read_ += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }
  // SSL_get_error also looks at the error queue, so the queue is cleared only afterwards.
  const int error = SSL_get_error(tls_->ssl, got);
  ERR_clear_error();
  switch (error) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      // On a blocking socket these mean that the timeout expired; EAGAIN stands in when errno was
      // lost, so is_timeout still matches.
      return client_fail(ClientError::Kind::io, saved != 0 ? saved : EAGAIN, "read timed out");
    case SSL_ERROR_ZERO_RETURN:
      return client_fail(ClientError::Kind::connection_lost);
    case SSL_ERROR_SYSCALL:
      if (saved == 0) return client_fail(ClientError::Kind::connection_lost);
      return client_fail(ClientError::Kind::io, saved, "read failed");
    default:
      return client_fail(ClientError::Kind::tls);
  }
}

// Replaces the whole buffer, so call it only once everything in it has been consumed. After a
// failure the buffer is empty.
ClientResult<std::size_t> BoundedTlsStream::fill() {
  buffer_.resize(kReadBuffer);
  buffer_pos_ = 0;
  auto got = read_tls(buffer_.data(), buffer_.size());
  buffer_.resize(got ? *got : 0);
  return got;
}

// Collects one line up to its LF in pending_, refilling the buffer as needed; bytes after the LF
// stay in buffer_ for the next read.
ClientResult<void> BoundedTlsStream::read_capability_line() {
  pending_.clear();
  pending_pos_ = 0;
  while (true) {
    if (buffer_pos_ == buffer_.size()) {
      if (auto got = fill(); !got) return std::unexpected(got.error());
    }
    const std::string_view available = std::string_view(buffer_).substr(buffer_pos_);
    const std::size_t lf = available.find('\n');
    const std::size_t take = lf == std::string_view::npos ? available.size() : lf + 1;
    // Checked before appending, so a server that never sends LF cannot grow pending_ past the
    // limit.
    if (pending_.size() + take > kCapabilityLineLimit) {
      return client_fail(ClientError::Kind::io, 0, "IMAP capability response exceeds limit");
    }
    pending_.append(available.substr(0, take));
    buffer_pos_ += take;
    if (lf != std::string_view::npos) break;
  }
  constexpr std::string_view kPrefix = "* CAPABILITY ";
  if (pending_.size() > 12 && pending_.starts_with(kPrefix) && pending_.ends_with("\r\n")) {
    // For "* CAPABILITY IMAP4rev1" with two trailing spaces and CRLF the size is 26: `end` goes
    // from 24 to 22, `removed` is 2, and the line is rebuilt as 22 characters plus CRLF. Stopping
    // at the prefix length keeps the prefix's own space.
    std::size_t end = pending_.size() - 2;
    while (end > kPrefix.size() && pending_[end - 1] == ' ') --end;
    const std::size_t removed = pending_.size() - 2 - end;
    if (removed > 0) {
      pending_.resize(end);
      pending_ += "\r\n";
      log::info("IMAP_CAPABILITY_COMPAT trailing_spaces=" + std::to_string(removed));
    }
  }
  return {};
}

// Serves pending_ first, then buffer_, then the socket, which keeps the bytes in order. It may
// return fewer than `size`.
ClientResult<std::size_t> BoundedTlsStream::read(char* out, std::size_t size) {
  if (size == 0) return 0;
  // Stays in force for every line of the answer, tagged one included, until another command line
  // is written.
  if (pending_pos_ == pending_.size() && capability_compat_) {
    if (auto line = read_capability_line(); !line) return std::unexpected(line.error());
  }
  if (pending_pos_ < pending_.size()) {
    const std::size_t n = std::min(size, pending_.size() - pending_pos_);
    std::memcpy(out, pending_.data() + pending_pos_, n);
    pending_pos_ += n;
    return n;
  }
  if (buffer_pos_ < buffer_.size()) {
    const std::size_t n = std::min(size, buffer_.size() - buffer_pos_);
    std::memcpy(out, buffer_.data() + buffer_pos_, n);
    buffer_pos_ += n;
    return n;
  }
  // With nothing buffered, a large request skips the extra copy.
  if (size >= kReadBuffer) return read_tls(out, size);
  if (auto got = fill(); !got) return std::unexpected(got.error());
  // Recurses once at most: a successful fill leaves at least one byte in buffer_.
  return read(out, size);
}

// Sends everything or fails; after a failure part of `bytes` may already have gone out.
ClientResult<void> BoundedTlsStream::write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const int wanted = static_cast<int>(std::min<std::size_t>(bytes.size() - done, INT_MAX));
    int put;
    int saved;
    {
      SigpipeHeld held;
      errno = 0;
      put = SSL_write(tls_->ssl, bytes.data() + done, wanted);
      saved = errno;
    }
    if (put <= 0) {
      const int error = SSL_get_error(tls_->ssl, put);
      ERR_clear_error();
      if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        return client_fail(ClientError::Kind::io, saved != 0 ? saved : EAGAIN, "write timed out");
      }
      if (error == SSL_ERROR_SYSCALL && saved != 0) return client_fail(ClientError::Kind::io, saved, "write failed");
      if (error == SSL_ERROR_SSL) return client_fail(ClientError::Kind::tls);
      return client_fail(ClientError::Kind::connection_lost);
    }
    // Only bytes that OpenSSL accepted are tracked, before any answer to them can be read.
    track_written(bytes.substr(done, static_cast<std::size_t>(put)));
    done += static_cast<std::size_t>(put);
  }
  return {};
}

// Finds the second word of each written line. "A1 CAPABILITY" and CRLF gives "A1", then
// "CAPABILITY", which switches the line-wise reading on; "DONE" has no second word and switches it
// off. head_ outlives the call, so a line split over several writes is still recognised.
void BoundedTlsStream::track_written(std::string_view bytes) {
  for (const char c : bytes) {
    if (c != '\n') {
      // Collecting stops after the second space or 64 characters, so a command's arguments are not
      // gathered once tag and command are complete.
      if (head_spaces_ < 2 && head_.size() < 64) {
        head_ += c;
        if (c == ' ') ++head_spaces_;
      }
      continue;
    }
    std::size_t at = 0;
    const auto next_word = [&]() {
      constexpr std::string_view kSpace = " \t\n\f\r";
      const std::size_t start = head_.find_first_not_of(kSpace, at);
      if (start == std::string::npos) {
        at = head_.size();
        return std::string_view();
      }
      const std::size_t end = std::min(head_.find_first_of(kSpace, start), head_.size());
      at = end;
      return std::string_view(head_).substr(start, end - start);
    };
    next_word();
    const std::string_view command = next_word();
    capability_compat_ = command.size() == 10 && ::strncasecmp(command.data(), "capability", 10) == 0;
    head_.clear();
    head_spaces_ = 0;
  }
}

// No value restores the current io_timeout. Zero is refused because the socket would take it as
// waiting forever.
ClientResult<void> BoundedTlsStream::set_read_timeout(std::optional<std::chrono::nanoseconds> timeout) {
  std::chrono::nanoseconds value = timeout ? *timeout : std::chrono::nanoseconds(transport_settings().io_timeout);
  if (value.count() == 0) return client_fail(ClientError::Kind::io, EINVAL, "zero read timeout");
  if (!set_timeout(socket_.fd(), SO_RCVTIMEO, value)) return client_fail(ClientError::Kind::io, errno, "timeout");
  return {};
}

}  // namespace tovu::integrations::mail
