// A Dovecot IMAP server of the test's own on 127.0.0.1: its configuration,
// directories and mail under a temporary directory, an implicit-TLS
// listener on a free port with a certificate of the test CA, two users
// ("alice" with password "secret", "bob" whose password is the bearer token
// "ya29.token", for XOAUTH2), quick IDLE checks and keep-alives. Started as
// `dovecot -F -c <dir>/dovecot.conf`, a server process of the test
// (support/server_process.h): it and its helpers end when the fixture goes,
// or when the test program ends without destroying it.
//
//   fakes::Dovecot server(ca);                 // ca: fakes::TestCa
//   server.save("alice", "INBOX", "Subject: hi\r\n\r\nbody\r\n");
//   ... connect to 127.0.0.1:server.port() trusting ca.ca_pem ...
//
// Mail arrives with `doveadm save`; `doveadm` runs any other doveadm
// command against this instance and answers its output. Failures throw
// std::runtime_error.
#ifndef TOVU_TESTS_SUPPORT_FAKES_DOVECOT_H_
#define TOVU_TESTS_SUPPORT_FAKES_DOVECOT_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "test_ca.h"

namespace tovu::testing::fakes {

class Dovecot {
 public:
  static constexpr const char* kUser = "alice";
  static constexpr const char* kPassword = "secret";
  static constexpr const char* kTokenUser = "bob";
  static constexpr const char* kToken = "ya29.token";

  // Serves `certs.server_cert_pem` with its key; `extra` is appended to the
  // configuration ("imap_capability = IMAP4rev1" for a server without IDLE).
  explicit Dovecot(const TestCa& certs, const std::string& extra = {});
  ~Dovecot();
  Dovecot(const Dovecot&) = delete;
  Dovecot& operator=(const Dovecot&) = delete;

  std::uint16_t port() const { return port_; }
  // Its configuration, directories and mail.
  const std::filesystem::path& dir() const { return dir_; }
  void save(const std::string& user, const std::string& mailbox, const std::string& message);
  // Many messages at once into the user's INBOX, as files of its maildir
  // that Dovecot takes up at the next look; `received` (seconds since the
  // epoch, one per message, or none) become their INTERNALDATEs.
  void deliver(const std::string& user, const std::vector<std::string>& messages,
               const std::vector<std::int64_t>& received = {});
  void create_mailbox(const std::string& user, const std::string& mailbox);
  std::string doveadm(const std::vector<std::string>& arguments);

 private:
  std::filesystem::path dir_;
  std::uint16_t port_ = 0;
  std::size_t delivered_ = 0;  // names every delivered file apart
  struct Running;
  std::unique_ptr<Running> running_;
};

}  // namespace tovu::testing::fakes

#endif  // TOVU_TESTS_SUPPORT_FAKES_DOVECOT_H_
