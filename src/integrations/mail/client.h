// The IMAP client over one `BoundedTlsStream`: command tags, strings sent
// quoted or as synchronising literals, the response loop, LOGIN,
// AUTHENTICATE with base64 framing, IDLE and DONE.
//
// Every server byte is read by the response parser
// (mail_protocol/rfc3501.h); an incomplete response is read on until the
// parser's size hint is met. A command answers its untagged responses once
// its tagged OK arrives; NO and BAD are errors of those kinds. After a parse
// failure or a failed read or write the session is broken: later commands
// fail at once as a lost connection.
#ifndef TOVU_INTEGRATIONS_MAIL_CLIENT_H_
#define TOVU_INTEGRATIONS_MAIL_CLIENT_H_

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "integrations/mail/transport.h"
#include "integrations/mail_protocol/types.h"

namespace tovu::integrations::mail {

// Parsed responses with the bytes their views point into.
struct Responses {
  std::deque<std::string> bytes;
  std::vector<mail_protocol::ParsedResponse> items;
};

// A string argument of a command: quoted when it is 7-bit (backslash and
// double quote escaped), else a synchronising literal. CR, LF and NUL are
// refused (validation error) before anything is sent.
struct Argument {
  std::string_view text;
};

class ImapClient {
 public:
  static constexpr std::size_t kReadChunk = 8192;
  static constexpr std::size_t kMaxRead = 16384;  // one TLS record

  explicit ImapClient(std::unique_ptr<BoundedTlsStream> stream);
  ImapClient(ImapClient&&) noexcept;
  ImapClient& operator=(ImapClient&&) noexcept;
  ~ImapClient();

  ClientResult<void> read_greeting();
  ClientResult<void> login(std::string_view user, std::string_view password);
  // `respond` gets each decoded challenge and answers the bytes to send.
  using Authenticator = std::function<std::string(std::string_view challenge)>;
  ClientResult<void> authenticate(std::string_view mechanism, const Authenticator& respond);

  // A raw command line (without tag and CR LF) with string arguments put in
  // place of each "%s" in order.
  ClientResult<Responses> run(std::string_view command, const std::vector<Argument>& arguments = {});
  ClientResult<std::vector<std::string>> capabilities();
  ClientResult<Responses> uid_fetch(std::string_view set, std::string_view items);
  ClientResult<std::vector<std::uint32_t>> uid_search(std::string_view criteria);
  ClientResult<Responses> fetch(std::string_view set, std::string_view items);

  enum class IdleEnd { changed, timed_out };
  // Waits in IDLE at most `wait`: untagged status lines neither end the wait
  // nor move its end; any other untagged response is a change. DONE ends it.
  ClientResult<IdleEnd> idle(std::chrono::nanoseconds wait);
  ClientResult<void> logout();

  bool broken() const { return broken_; }
  int fd() const { return stream_->fd(); }
  std::uint64_t bytes_read() const { return stream_->bytes_read(); }

 private:
  std::string next_tag();
  ClientResult<void> write(std::string_view bytes);
  // Reads one response into `into` (its bytes a new chunk of `into.bytes`).
  // A failure breaks the session, an expired limit only when
  // `timeout_keeps_session` is false.
  ClientResult<void> read_response(Responses& into, bool timeout_keeps_session = false);
  // Reads up to the server's continuation; a completion of `tag` first is
  // the command's failure.
  ClientResult<void> await_continuation(const std::string& tag, Responses& into);
  // Sends a command whose literal segments wait for the server's
  // continuation, then reads to its tagged completion.
  ClientResult<Responses> command(const std::string& tag, const std::vector<std::string>& segments);
  ClientResult<void> read_to_completion(const std::string& tag, Responses& into);

  std::unique_ptr<BoundedTlsStream> stream_;
  std::string leftover_;  // bytes after the last parsed response
  std::uint32_t tag_counter_ = 0;
  bool broken_ = false;
};

using Session = ImapClient;

}  // namespace tovu::integrations::mail

#endif  // TOVU_INTEGRATIONS_MAIL_CLIENT_H_
