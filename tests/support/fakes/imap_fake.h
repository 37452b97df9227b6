// A scripted IMAP server over TLS on 127.0.0.1 for the answers a real
// server never gives.
//
//   fakes::ImapFake server(ca, {{"EXAMINE", "* NO odd\r\n%TAG% OK done\r\n"}});
//   ... connect to 127.0.0.1:server.port() trusting ca.ca_pem ...
//   EXPECT_EQ(server.commands().at(0), "A1 LOGIN \"alice\" \"secret\"");
//
// Each connection gets the greeting, then every command line (a
// synchronising literal is answered with "+ go" and read into the line) is
// recorded and answered by the script entry of the whole command after its
// tag, else of its command ("LOGIN", "EXAMINE", "UID FETCH", "UID SEARCH",
// "IDLE", "DONE", ...), with "%TAG%" replaced by the command's tag, else by
// a plain default (an inbox with UIDVALIDITY 7 and UIDNEXT 1, capabilities
// with IDLE, OK). A line without a tag (a SASL reply) is answered by
// "CONTINUATION <n>" (the n-th such line) or "CONTINUATION", with the tag of
// the command before it. An answer "%STALL%" sends nothing until the client
// goes; one ending in "%DROP%" closes the connection after the bytes before
// it. Answers are written in pieces of `write_piece` bytes when it is set.
#ifndef TOVU_TESTS_SUPPORT_FAKES_IMAP_FAKE_H_
#define TOVU_TESTS_SUPPORT_FAKES_IMAP_FAKE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "test_ca.h"

namespace tovu::testing::fakes {

namespace detail {
class Listener;
}  // namespace detail

class ImapFake {
 public:
  using Script = std::map<std::string, std::string>;
  static constexpr const char* kGreeting = "* OK fake ready\r\n";

  ImapFake(const TestCa& ca, Script script, std::string greeting = kGreeting, std::size_t write_piece = 0);
  ~ImapFake();

  std::uint16_t port() const;
  // Every command line received, literals included, without the final CR LF.
  std::vector<std::string> commands() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<detail::Listener> listener_;
};

}  // namespace tovu::testing::fakes

#endif  // TOVU_TESTS_SUPPORT_FAKES_IMAP_FAKE_H_
