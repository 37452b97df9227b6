// One started core per test program on a temporary data directory (the
// launch environment holds the Dovecot password), a Dovecot server of the
// program's own, and the spoken mail jobs of mail_jobs.h.
#ifndef TOVU_TESTS_SUPPORT_MAIL_CORE_H_
#define TOVU_TESTS_SUPPORT_MAIL_CORE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "app/core/core.h"
#include "app/host/core_options.h"
#include "base/runtime/runtime.h"
#include "integrations/mail/transport.h"
#include "support/core_data_dir.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/test_ca.h"
#include "support/mail_jobs.h"
#include "support/started_core.h"

namespace tovu::testing {

// Builds the whole harness at the first MailCore::get() and hands later callers the same one, so
// state one test leaves in the core, the mail server or the data directory is there for the next.
// Construction follows dependencies: certificate authority, data directory, runtime, mail server,
// transport settings, then the core. Methods that save sources or make jobs pass this runtime and
// core on to the free helpers of the support headers. The password travels as the name of this
// variable, never as its value.
inline constexpr const char* kPasswordVariable = "TOVU_IMAP_PASSWORD";

// The mail client trusts the test CA, with short connection limits.
inline void use_test_transport(const fakes::TestCa& ca) {
  // Fields not set here keep their defaults. The settings are process-wide, not tied to one
  // harness, so a later call replaces them for the whole program.
  integrations::mail::TransportSettings transport;
  transport.ca_pem = ca.ca_pem;
  transport.connect_timeout = std::chrono::seconds(2);
  transport.io_timeout = std::chrono::seconds(20);
  integrations::mail::set_transport_settings(std::move(transport));
}

class MailCore {
 public:
  static MailCore& get() {
    // A static pointer rather than a static object: no destructor runs at exit, so the runtime and
    // the server cannot go while something still uses them.
    static MailCore* harness = new MailCore();  // lives to the end
    return *harness;
  }

  // Valid only if the start succeeded: the first dereference opens the Result, the second the
  // shared pointer.
  app::core::Core& core() { return **core_; }
  fakes::Dovecot& dovecot() { return *dovecot_; }
  const fakes::TestCa& ca() const { return ca_; }
  const std::filesystem::path& data_dir() const { return dir_; }
  runtime::Runtime& runtime() { return *runtime_; }

  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return runtime::block_on(*runtime_, std::move(task));
  }

  // A source of the loopback server (or `port`) whose password is the
  // launch environment's kPasswordVariable.
  static domain::model::jobs::MailConfig config(const std::string& id, std::string mailbox, std::uint16_t port) {
    return loopback_mail(id, std::move(mailbox), port, kPasswordVariable);
  }
  static domain::model::jobs::Source source_of(const domain::model::jobs::MailConfig& mail) {
    return mail_source(mail);
  }
  domain::model::jobs::Source put_source(const domain::model::jobs::MailConfig& mail) {
    return saved_mail_source(*runtime_, core(), mail);
  }
  MailJob mail_job(const domain::model::jobs::Source& source, const std::string& mailbox, std::uint32_t uid_validity,
                   std::uint32_t uid, const std::string& subject) {
    return spoken_mail_job(*runtime_, core(), source, mailbox, uid_validity, uid, subject);
  }
  void folder_with_mail(const std::string& folder, std::uint32_t uid_validity, const std::string& message) {
    // The qualifier is needed: inside the class the bare name finds this member, which hides the
    // free function.
    testing::folder_with_mail(*dovecot_, folder, uid_validity, message);
  }

 private:
  MailCore() : ca_(fakes::TestCa::create()) {
    dir_ = core_data_dir("tovu-mail", {{kPasswordVariable, fakes::Dovecot::kPassword}});
    runtime_ = std::move(*runtime::Runtime::create());
    dovecot_ = std::make_unique<fakes::Dovecot>(ca_);
    // Set before the core starts, so no connection of the core can be made without trust in the
    // test authority.
    use_test_transport(ca_);
    app::host::CoreOptions options;
    options.data_dir = dir_;
    options.resources_dir = dir_;
    options.log_dir = dir_ / "logs";
    core_ = runtime::block_on(*runtime_, app::core::Core::start(std::move(options)));
    // A failed start is recorded but does not end the constructor; the test below it must not go
    // on to core().
    EXPECT_TRUE(core_.has_value()) << (core_ ? "" : core_.error().message);
    if (core_) stop_core_at_program_end(*runtime_, **core_);
  }

  fakes::TestCa ca_;
  std::filesystem::path dir_;
  std::unique_ptr<runtime::Runtime> runtime_;
  std::unique_ptr<fakes::Dovecot> dovecot_;
  // Holds an error until the constructor assigns the outcome of the start.
  Result<std::shared_ptr<app::core::Core>> core_ = fail("not started");
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_MAIL_CORE_H_
