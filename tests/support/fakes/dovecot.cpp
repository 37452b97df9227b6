/*
 * Runs a real Dovecot IMAP server with TLS on loopback, out of a temporary directory that holds
 * its certificates, accounts, configuration, logs and mail. The constructor writes the files,
 * starts the server and returns once its port takes connections. Afterwards doveadm(), save() and
 * create_mailbox() work through Dovecot's own tool with the same configuration, while deliver()
 * puts files straight into the mail directory. Accounts and chroots depend on whether the test
 * runs as root. The destructor stops the server and removes the directory.
 */
#include "dovecot.h"

#include <netinet/in.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "base/process/process.h"
#include "support/server_process.h"

namespace tovu::testing::fakes {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Covers opening as well: a stream that failed to open keeps its fail state through the write.
  if (!out) throw std::runtime_error("dovecot fixture: cannot write " + path.string());
}

std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The zeroed address asks for port 0, which lets the kernel choose; getsockname() then reads the
  // choice back. The socket is closed afterwards so that Dovecot can bind the port itself.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("dovecot fixture: no free port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

// A bare TCP connect without a TLS handshake: true says that something listens, not that a login
// would work. A failed socket() ends as false, since connect() refuses -1.
bool accepts(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// The account mail is stored as: "nobody" under root, else the test's own.
std::pair<uid_t, gid_t> mail_owner() {
  if (::geteuid() != 0) return {::geteuid(), ::getegid()};
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) throw std::runtime_error("dovecot fixture: no nobody account");
  return {nobody->pw_uid, nobody->pw_gid};
}

std::string own_name() {
  const passwd* self = ::getpwuid(::geteuid());
  if (self == nullptr) throw std::runtime_error("dovecot fixture: no account name");
  // Returned as a string of its own, because the passwd record is static storage that a later
  // lookup may overwrite.
  return self->pw_name;
}

}  // namespace

struct Dovecot::Running {
  ServerProcess server;
};

Dovecot::Dovecot(const TestCa& certs, const std::string& extra) {
  // An array rather than a literal, since mkdtemp() writes the chosen name over the X's.
  char pattern[] = "/tmp/tovu-dovecot-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("dovecot fixture: no temporary directory");
  dir_ = pattern;
  // mkdtemp() gives access to the owner alone. Under root, Dovecot's processes and the mail belong
  // to other accounts, which must be able to pass through this directory.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  for (const char* sub : {"run", "state", "home"}) fs::create_directory(dir_ / sub);
  const auto [uid, gid] = mail_owner();
  // The mail processes run under this uid and create each user's directories below home, so it has
  // to be theirs.
  if (::chown((dir_ / "home").c_str(), uid, gid) != 0) throw std::runtime_error("dovecot fixture: chown");
  write_file(dir_ / "cert.pem", certs.server_cert_pem);
  write_file(dir_ / "key.pem", certs.server_key_pem);
  // The six empty fields after the password are uid, gid, gecos, home, shell and extras; the
  // static userdb below supplies uid, gid and home. The second account has kToken in the
  // password's place.
  write_file(dir_ / "passwd", std::string(kUser) + ":{PLAIN}" + kPassword + "::::::\n" + kTokenUser + ":{PLAIN}" +
                                  kToken + "::::::\n");
  port_ = free_port();
  const std::string d = dir_.string();
  const bool root = ::geteuid() == 0;
  // Only root can start processes under other accounts. For anyone else both names are the test's
  // own account, so there is nothing to switch to.
  const std::string internal = root ? "dovecot" : own_name();
  const std::string login = root ? "dovenull" : own_name();
  // A `<` before a path makes Dovecot take the file's content as the value; without it the path
  // itself would be read as the certificate or key.
  std::string conf = "base_dir = " + d + "/run\nstate_dir = " + d + "/state\nlog_path = " + d +
                     "/dovecot.log\nprotocols = imap\nlisten = 127.0.0.1\nssl = required\nssl_cert = <" + d +
                     "/cert.pem\nssl_key = <" + d + "/key.pem\nssl_min_protocol = TLSv1.2\n";
  if (fs::exists("/usr/share/dovecot/dh.pem")) conf += "ssl_dh = </usr/share/dovecot/dh.pem\n";
  // %u is the full user name, so mail lies in home/<user>/Maildir, where deliver() writes, and the
  // uid and gid are those it gives its files. first_valid_uid is lowered because Dovecot turns
  // away mail users with uids under its default bound. Port 0 switches the plain IMAP listener
  // off, leaving only the TLS one on port_. The short idle intervals let a client in IDLE hear of
  // new mail within seconds.
  conf += "auth_mechanisms = plain login xoauth2\nauth_failure_delay = 0\nmail_location = maildir:" + d +
          "/home/%u/Maildir\nmailbox_idle_check_interval = 1 secs\nimap_idle_notify_interval = 2 secs\n"
          "first_valid_uid = 1\ndefault_internal_user = " +
          internal + "\ndefault_login_user = " + login + "\nimap_metadata = yes\nmail_attribute_dict = file:" + d +
          "/home/%u/attributes\npassdb {\n  driver = passwd-file\n  args = scheme=PLAIN " + d +
          "/passwd\n}\nuserdb {\n  driver = static\n  args = uid=" + std::to_string(uid) +
          " gid=" + std::to_string(gid) + " home=" + d +
          "/home/%u\n}\nservice imap-login {\n  inet_listener imap {\n    port = 0\n  }\n"
          "  inet_listener imaps {\n    port = " +
          std::to_string(port_) + "\n    ssl = yes\n  }\n}\n";
  // No growing delay after the failed logins the tests make on purpose.
  conf += std::string("service anvil {\n") + (root ? "" : "  chroot =\n") +
          "  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n";
  // chroot() needs root, so for other users the setting is emptied here, as for anvil above.
  if (!root) conf += "service imap-login {\n  chroot =\n}\n";
  // Comes last because Dovecot keeps the last value given for a setting, so a test can override
  // those above.
  conf += extra + "\n";
  write_file(dir_ / "dovecot.conf", conf);

  process::Command command;
  command.program = "/usr/sbin/dovecot";
  // -F keeps Dovecot in the foreground. Otherwise the started process would fork and exit, and
  // stopping it would not stop the server.
  command.arguments = {"-F", "-c", (dir_ / "dovecot.conf").string()};
  command.environment = process::copy_environment({"PATH"});
  command.error = process::AppendToFile{dir_ / "stderr.log"};
  command.output = process::AppendToFile{dir_ / "stdout.log"};
  auto server = ServerProcess::start(command);
  if (!server) throw std::runtime_error("dovecot fixture: cannot start dovecot: " + server.error().message);
  running_ = std::make_unique<Running>(Running{std::move(*server)});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // A started process is not yet a listening one, and a test's first connection could be refused.
  // A Dovecot that gives up over its configuration also ends here, after 15 s; its logs are in
  // dir_.
  while (!accepts(port_)) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("dovecot fixture: no listener");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Dovecot::~Dovecot() {
  // Stopped first, as a running server would go on writing into the directory while it is removed.
  if (running_) running_->server.stop();
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

std::string Dovecot::doveadm(const std::vector<std::string>& arguments) {
  process::Command command;
  command.program = "/usr/bin/doveadm";
  // Without -c the tool would read the machine's own Dovecot configuration instead of the
  // fixture's.
  command.arguments = {"-c", (dir_ / "dovecot.conf").string()};
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  command.environment = process::copy_environment({"PATH"});
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, std::chrono::seconds(30));
  if (!outcome || !outcome->exit.success()) {
    // Without an outcome the message is that of run(); with a failed exit it is what doveadm wrote
    // to its standard error.
    throw std::runtime_error("dovecot fixture: doveadm failed: " + (outcome ? outcome->error : outcome.error().message));
  }
  return outcome->output;
}

void Dovecot::save(const std::string& user, const std::string& mailbox, const std::string& message) {
  process::Command command;
  command.program = "/usr/bin/doveadm";
  command.arguments = {"-c", (dir_ / "dovecot.conf").string(), "save", "-u", user, "-m", mailbox};
  command.environment = process::copy_environment({"PATH"});
  // With no file named, doveadm save reads the message from standard input.
  command.input = process::InputBytes{message};
  command.error = process::Capture{};
  auto outcome = process::run(command, std::chrono::seconds(30));
  if (!outcome || !outcome->exit.success()) {
    throw std::runtime_error("dovecot fixture: doveadm save failed: " +
                             (outcome ? outcome->error : outcome.error().message));
  }
}

void Dovecot::deliver(const std::string& user, const std::vector<std::string>& messages,
                      const std::vector<std::int64_t>& received) {
  const auto [uid, gid] = mail_owner();
  const fs::path home = dir_ / "home" / user;
  const fs::path maildir = home / "Maildir";
  // Each level is listed, parents first, because create_directories() makes missing parents but
  // chown() changes only the path it is given; a home left to root would keep the mail account
  // from writing there.
  for (const fs::path& made : {home, maildir, maildir / "cur", maildir / "new", maildir / "tmp"}) {
    fs::create_directories(made);
    if (::chown(made.c_str(), uid, gid) != 0) throw std::runtime_error("dovecot fixture: chown");
  }
  for (std::size_t i = 0; i < messages.size(); ++i) {
    // delivered_ runs on across calls and users, so names do not repeat: with delivered_ at 3, two
    // messages become 1700000000.3.fixture and 1700000000.4.fixture.
    const fs::path file = maildir / "new" / ("1700000000." + std::to_string(delivered_++) + ".fixture");
    write_file(file, messages[i]);
    if (::chown(file.c_str(), uid, gid) != 0) throw std::runtime_error("dovecot fixture: chown");
    // Dovecot takes a Maildir message's received date from the file's modification time.
    // `received` may be shorter than `messages`; the rest keep the time they were written.
    if (i < received.size()) {
      const timespec times[2] = {{static_cast<time_t>(received[i]), 0}, {static_cast<time_t>(received[i]), 0}};
      if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) throw std::runtime_error("dovecot fixture: utimensat");
    }
  }
}

void Dovecot::create_mailbox(const std::string& user, const std::string& mailbox) {
  // A failure, such as a mailbox that already exists, comes out as doveadm()'s exception.
  doveadm({"mailbox", "create", "-u", user, mailbox});
}

}  // namespace tovu::testing::fakes
