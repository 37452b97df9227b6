// A certificate authority made at test time, and one server certificate it
// signs for "localhost", 127.0.0.1 and ::1, or for the subject alternative
// names given (OpenSSL's "DNS:a,IP:b" form). Clients get `ca_pem` as their
// trust store; the fakes serve `server_cert_pem` with `server_key_pem`.
// Both certificates are valid from an hour ago for a day.
#ifndef TOVU_TESTS_SUPPORT_FAKES_TEST_CA_H_
#define TOVU_TESTS_SUPPORT_FAKES_TEST_CA_H_

#include <string>

namespace tovu::testing::fakes {

struct TestCa {
  std::string ca_pem;
  std::string server_cert_pem;
  std::string server_key_pem;

  // Throws std::runtime_error when OpenSSL fails.
  static TestCa create(const std::string& alt_names = "DNS:localhost,IP:127.0.0.1,IP:::1");
  // The server certificate ended a day ago.
  static TestCa create(const std::string& alt_names, bool expired_server);
};

}  // namespace tovu::testing::fakes

#endif  // TOVU_TESTS_SUPPORT_FAKES_TEST_CA_H_
