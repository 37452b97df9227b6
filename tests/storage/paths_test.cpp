/*
 * Exercises the lookup of the account home, the home directory and the data directory, plus the
 * service data path that can be set once per process. HOME and that path are process-wide state,
 * so the tests that touch them run their body through in_child, which hands back a string: empty
 * means success, anything else describes the mismatch. Without that separation, a path set by one
 * test would decide the data directory seen by the next.
 */
#include "storage/paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace {

namespace paths = tovu::storage::paths;
using tovu::testing::in_child;

// The text of a result: its path, or "error: " and its message.
std::string text_of(const tovu::Result<std::filesystem::path>& result) {
  return result ? result->native() : "error: " + result.error().message;
}

// Absent and empty are different inputs: std::nullopt removes HOME, while "" leaves it set to an
// empty value, and the table below expects a different error for each.
void set_home(const std::optional<std::string>& home) {
  if (home) {
    ::setenv("HOME", home->c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

TEST(Paths, AccountHomeComesFromTheUserDatabaseNotHome) {
  const std::string report = in_child([] {
    // getpwuid_r stores the strings of the entry in this buffer, so pw_dir is valid only while the
    // buffer lives.
    std::vector<char> buffer(64 * 1024);
    struct passwd entry {};
    struct passwd* found = nullptr;
    ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
    // The result pointer stays null both on failure and when the user has no entry, so this one
    // check covers the two.
    if (found == nullptr) return std::string("no user database entry");
    const std::string expected = found->pw_dir;
    ::setenv("HOME", "/not/the/account/home", 1);
    const std::string with_home = text_of(paths::account_home());
    ::unsetenv("HOME");
    const std::string without_home = text_of(paths::account_home());
    if (with_home != expected || without_home != expected) {
      return "account_home gave " + with_home + " and " + without_home + ", not " + expected;
    }
    return std::string();
  });
  EXPECT_EQ(report, "");
}

TEST(Paths, HomeDirAndDataDirFollowHomeWhileTheCellIsEmpty) {
  struct Case {
    std::optional<std::string> home;
    std::string home_dir;
    std::string data_dir;
  };
  // The data directory is the home directory plus ".tovu". A final slash on HOME is kept in
  // home_dir but not doubled in the data path: "/home/有人/" gives "/home/有人/.tovu".
  const Case cases[] = {
      {std::nullopt, "error: Home directory is unavailable",
       "error: Home directory is unavailable"},
      {"", "error: Home directory must be absolute", "error: Home directory must be absolute"},
      {"relative/home", "error: Home directory must be absolute",
       "error: Home directory must be absolute"},
      {"/home/someone", "/home/someone", "/home/someone/.tovu"},
      {"/home/有人/", "/home/有人/", "/home/有人/.tovu"},
  };
  for (const Case& c : cases) {
    const std::string report = in_child([&] {
      set_home(c.home);
      const std::string home = text_of(paths::home_dir());
      const std::string data = text_of(paths::mac_data_dir());
      if (home == c.home_dir && data == c.data_dir) return std::string();
      return "home_dir " + home + ", mac_data_dir " + data;
    });
    EXPECT_EQ(report, "") << "HOME=" << c.home.value_or("(unset)");
  }
}

// The order of calls matters. The two refused paths come first to show that a refusal leaves the
// cell empty, since "/data/first" must still be accepted after them. Only then does a second
// absolute path meet the "already initialized" error.
TEST(Paths, ServiceDataDirIsSetOnceAndWinsOverHome) {
  const std::string report = in_child([] {
    std::string problems;
    const auto expect_error = [&](const tovu::Result<void>& result, const std::string& message) {
      if (result || result.error().message != message) problems += "expected " + message + "\n";
    };
    expect_error(paths::set_service_data_dir("relative/data"),
                 "Service data path must be absolute");
    expect_error(paths::set_service_data_dir(""), "Service data path must be absolute");
    if (!paths::set_service_data_dir("/data/first")) problems += "first absolute path refused\n";
    expect_error(paths::set_service_data_dir("/data/second"), "Service paths already initialized");
    // With HOME unset the data directory would be an error if the cell were empty, so this shows
    // that HOME is not consulted at all once the cell is filled.
    for (const auto& home : {std::optional<std::string>(), std::optional<std::string>("/home/x")}) {
      set_home(home);
      if (text_of(paths::mac_data_dir()) != "/data/first") problems += "cell not used\n";
    }
    return problems;
  });
  EXPECT_EQ(report, "");
}

TEST(Paths, ConcurrentSettersFillTheCellOnce) {
  const std::string report = in_child([] {
    std::atomic<int> winners{0};
    std::atomic<bool> start{false};
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and no lock or
    // reallocation is involved.
    std::vector<std::string> seen(8);
    for (int i = 0; i < 8; ++i) {
      // The index is captured by value because the loop goes on changing i while the threads run.
      threads.emplace_back([&, i] {
        while (!start.load()) {
        }
        if (paths::set_service_data_dir("/data/" + std::to_string(i))) ++winners;
        // Losers read too: once a setter has returned, even with a refusal, the winner's path must
        // already be visible.
        seen[i] = text_of(paths::mac_data_dir());
      });
    }
    start = true;
    for (auto& thread : threads) thread.join();
    if (winners != 1) return "winners: " + std::to_string(winners.load());
    const std::string final_dir = text_of(paths::mac_data_dir());
    for (const auto& s : seen) {
      if (s != final_dir) return "a reader saw " + s + " but the cell holds " + final_dir;
    }
    return std::string();
  });
  EXPECT_EQ(report, "");
}

TEST(Paths, SamePathComparesComponentsAsWritten) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"/a/b", "/a/b", true},
      {"/a/b", "/a/b/", true},   // a final separator does not count
      {"/a/b", "/a//b", true},   // nor a repeated one
      {"/a/b", "/a/./b", false}, // a "." component does: canonical checks rely on it
      {"/a/b", "/a/b/c", false},
      {"/a/b", "a/b", false},    // absolute is not relative
      {"/a/b", "/a/c", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paths::same_path(c.a, c.b), c.same) << c.a << " " << c.b;
    // The comparison is repeated with the arguments swapped, because the answer must not depend on
    // their order.
    EXPECT_EQ(paths::same_path(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

}  // namespace
