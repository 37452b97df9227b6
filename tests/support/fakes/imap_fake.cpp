/*
 * Plays an IMAP server from a map of commands to answers. The listener gives each connection a
 * thread, which does the TLS handshake and then runs converse: send the greeting, then repeatedly
 * read a command, record it, look up its answer, fill in the tag and send it. State is shared by
 * the connection threads and the test; its script and settings are filled in before the listener
 * starts and only read afterwards, so just the command log needs the mutex.
 */
#include "imap_fake.h"

#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/text/unicode.h"
#include "listener.h"

namespace tovu::testing::fakes {
namespace {

namespace asio = boost::asio;
using detail::tcp;

// Used only when no script key matched. IDLE has no tagged line here because that comes with DONE:
// "A2 IDLE" gets "+ idling" and the later DONE gets "A2 OK done".
const ImapFake::Script& defaults() {
  static const ImapFake::Script script = {
      {"CAPABILITY", "* CAPABILITY IMAP4rev1 IDLE AUTH=XOAUTH2\r\n%TAG% OK done\r\n"},
      {"EXAMINE",
       "* FLAGS (\\Seen)\r\n* 0 EXISTS\r\n* 0 RECENT\r\n* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 1] ok\r\n"
       "%TAG% OK [READ-ONLY] done\r\n"},
      {"IDLE", "+ idling\r\n"},
      {"LOGOUT", "* BYE bye\r\n%TAG% OK done\r\n"},
  };
  return script;
}

std::string upper(std::string_view word) {
  std::string out(word);
  for (char& c : out) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

// The command word of a line after its tag: two words for UID commands.
std::string command_of(const std::string& line) {
  const auto words = text::split_white_space(line);
  if (words.empty()) return {};
  if (words.size() == 1) return upper(words[0]);
  std::string word = upper(words[1]);
  // For example, "a3 uid fetch 1 FLAGS" gives "UID FETCH".
  if (word == "UID" && words.size() > 2) word += " " + upper(words[2]);
  return word;
}

}  // namespace

struct ImapFake::State {
  Script script;
  std::string greeting;
  std::size_t write_piece = 0;
  std::shared_ptr<asio::ssl::context> tls;
  mutable std::mutex mutex;
  std::vector<std::string> commands;  // GUARDED_BY(mutex)
};

namespace {

template <class Stream>
bool send(Stream& stream, const std::string& bytes, std::size_t piece) {
  boost::system::error_code ec;
  if (piece == 0) {
    asio::write(stream, asio::buffer(bytes), ec);
    return !ec;
  }
  for (std::size_t at = 0; at < bytes.size() && !ec; at += piece) {
    asio::write(stream, asio::buffer(bytes.data() + at, std::min(piece, bytes.size() - at)), ec);
  }
  return !ec;
}

// One command line; a line that ends with a synchronising literal "{n}"
// gets "+ go", then the literal and the rest of the command.
template <class Stream>
bool read_command(Stream& stream, std::string& buffer, std::string& line) {
  // For example, "A1 LOGIN {5}", then "alice {6}", then "secret" end up as one line, with a CR LF
  // kept after each closing brace.
  line.clear();
  boost::system::error_code ec;
  while (true) {
    const std::size_t end = asio::read_until(stream, asio::dynamic_buffer(buffer), "\r\n", ec);
    if (ec) return false;
    // end counts the CR LF, which is left out of the part but erased with it; bytes read beyond it
    // stay in the buffer for later.
    std::string part = buffer.substr(0, end - 2);
    buffer.erase(0, end);
    line += part;
    if (!part.ends_with("}")) return true;
    const std::size_t open = part.rfind('{');
    if (open == std::string::npos) return true;
    const std::size_t size = std::stoul(part.substr(open + 1));
    line += "\r\n";
    if (!send(stream, "+ go\r\n", 0)) return false;
    // Part or all of the literal may have come with the line; only the missing bytes are read.
    if (buffer.size() < size) {
      std::string rest(size - buffer.size(), '\0');
      asio::read(stream, asio::buffer(rest), ec);
      if (ec) return false;
      buffer += rest;
    }
    line += buffer.substr(0, size);
    buffer.erase(0, size);
  }
}

template <class Stream>
void converse(Stream& stream, int fd, ImapFake::State& state) {
  if (!send(stream, state.greeting, state.write_piece)) return;
  std::string buffer;
  std::string line;
  std::string last_tag;
  int continuations = 0;
  while (read_command(stream, buffer, line)) {
    {
      std::lock_guard lock(state.mutex);
      state.commands.push_back(line);
    }
    std::vector<std::string> keys;
    // DONE and lines without a space carry no tag, so they are answered under the last one.
    std::string tag = last_tag;
    if (line == "DONE") {
      keys = {"DONE"};
    } else if (line.find(' ') == std::string::npos) {
      ++continuations;
      keys = {"CONTINUATION " + std::to_string(continuations), "CONTINUATION"};
    } else {
      tag = last_tag = line.substr(0, line.find(' '));
      // Most specific key first: for "A1 SELECT x" the keys are "SELECT x" and "SELECT".
      keys = {line.substr(line.find(' ') + 1), command_of(line)};
    }
    std::string answer = "%TAG% OK done\r\n";
    bool found = false;
    for (const std::string& key : keys) {
      if (auto at = state.script.find(key); at != state.script.end()) {
        answer = at->second;
        found = true;
        break;
      }
    }
    // The script is tried with both keys before any default, so an entry for just "EXAMINE" still
    // beats the default.
    if (!found) {
      for (const std::string& key : keys) {
        if (auto at = defaults().find(key); at != defaults().end()) {
          answer = at->second;
          break;
        }
      }
    }
    // Only an answer that is exactly this stalls. A server stop shuts the socket down, which also
    // ends the wait.
    if (answer == "%STALL%") {
      while (!detail::peer_gone(fd)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return;
    }
    const bool drop = answer.ends_with("%DROP%");
    if (drop) answer.resize(answer.size() - 6);
    for (std::size_t at = answer.find("%TAG%"); at != std::string::npos; at = answer.find("%TAG%", at)) {
      answer.replace(at, 5, tag);
    }
    if (!send(stream, answer, state.write_piece) || drop) return;
    // The last key is the command word, so LOGOUT ends the connection whatever the script
    // answered.
    if (keys.back() == "LOGOUT") return;
  }
}

}  // namespace

ImapFake::ImapFake(const TestCa& ca, Script script, std::string greeting, std::size_t write_piece)
    : state_(std::make_shared<State>()) {
  state_->script = std::move(script);
  state_->greeting = std::move(greeting);
  state_->write_piece = write_piece;
  state_->tls = detail::server_tls_context(ca);
  listener_ = std::make_unique<detail::Listener>([state = state_](tcp::socket socket) {
    asio::ssl::stream<tcp::socket&> stream(socket, *state->tls);
    boost::system::error_code ec;
    stream.handshake(asio::ssl::stream_base::server, ec);
    if (!ec) converse(stream, socket.native_handle(), *state);
  });
}

ImapFake::~ImapFake() { listener_.reset(); }

std::uint16_t ImapFake::port() const { return listener_->port(); }

std::vector<std::string> ImapFake::commands() const {
  std::lock_guard lock(state_->mutex);
  return state_->commands;
}

}  // namespace tovu::testing::fakes
