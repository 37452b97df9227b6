// A store that fails the way a full or read-only disk makes it fail, made
// on the database thread's own connection so that every test program can
// have it, with or without the rights to mount a file system:
//
//   { FailingStore full(db, StoreFault::no_space);  ... writes fail ... }
//
// no_space: the file may not grow (max_page_count at its present size, the
// free pages given back first), so a write that needs a new page fails as
// "database or disk is full"; read_only: the connection refuses every write
// (query_only), as "attempt to write a readonly database". Reads go on. The
// store is as before once the guard goes; its health mark stays until the
// next commit.
#ifndef TOVU_TESTS_SUPPORT_FAILING_STORE_H_
#define TOVU_TESTS_SUPPORT_FAILING_STORE_H_

#include <gtest/gtest.h>

#include <string>

#include "storage/db/database.h"

namespace tovu::testing {

class FailingStore {
 public:
  FailingStore(const storage::db::Database& db, StoreFault fault) : db_(db), fault_(fault) {
    run(fault_ == StoreFault::no_space ? "PRAGMA incremental_vacuum; PRAGMA max_page_count=1;"
                                       : "PRAGMA query_only=1;");
  }
  ~FailingStore() {
    run(fault_ == StoreFault::no_space ? "PRAGMA max_page_count=4294967294;" : "PRAGMA query_only=0;");
  }
  FailingStore(const FailingStore&) = delete;
  FailingStore& operator=(const FailingStore&) = delete;

 private:
  void run(std::string sql) {
    auto done = db_.call_blocking([sql](storage::db::Connection& c) { return c.execute_batch(sql); });
    EXPECT_TRUE(done.has_value()) << done.error().message;
  }

  const storage::db::Database& db_;
  StoreFault fault_;
};

// A text of `bytes` letters that no page of the store has room for.
inline std::string text_needing_pages(std::size_t bytes = 64 * 1024) {
  std::string text;
  text.reserve(bytes);
  for (std::size_t i = 0; i < bytes; ++i) text.push_back(static_cast<char>('a' + (i * 7919) % 26));
  return text;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_FAILING_STORE_H_
