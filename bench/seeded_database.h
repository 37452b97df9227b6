// The database of a benchmark program: a fresh directory of its own, the
// file opened by the database thread and seeded once by `seed` (a
// Result<void>(Connection&) run as one storage call), or copied from a
// file seeded before; all removed when the program ends.
//
// `shared_history(jobs)` is the history the storage benchmarks share: made
// once per machine and index layout
// (tovu-bench-history-<layout>-<index version>-<jobs>.sqlite in the temp
// directory) by `seed_history` and copied for each program, so that the
// 100,000-job history is seeded once, not by every program, and no copy
// rebuilds its index at open.
#ifndef TOVU_BENCH_SEEDED_DATABASE_H_
#define TOVU_BENCH_SEEDED_DATABASE_H_

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/search.h"
#include "storage/db/search_index.h"
#include "storage/db/withheld_codes.h"

namespace tovu::bench {

struct SeededDatabase {
  std::filesystem::path dir;
  std::unique_ptr<storage::db::Database> database;

  template <class Seed>
  explicit SeededDatabase(Seed seed) {
    open_fresh({});
    auto seeded = database->call_blocking(std::move(seed));
    if (!seeded) throw std::runtime_error(seeded.error().message);
  }
  // A copy of the closed database file `from`.
  explicit SeededDatabase(const std::filesystem::path& from) { open_fresh(from); }
  SeededDatabase(const SeededDatabase&) = delete;
  SeededDatabase& operator=(const SeededDatabase&) = delete;
  ~SeededDatabase() { close(); }

  std::filesystem::path file() const { return dir / "tovu.sqlite"; }

  void close() {
    if (!database) return;
    auto exit = database->worker_exit();
    database.reset();
    (void)storage::db::await_worker_exit(*exit, std::chrono::seconds(60));
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

 private:
  void open_fresh(const std::filesystem::path& from) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovu-bench-XXXXXX").native();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    dir = pattern;
    if (!from.empty()) std::filesystem::copy_file(from, file());
    auto opened = storage::db::Database::open(file());
    if (!opened) throw std::runtime_error(opened.error().message);
    database = std::make_unique<storage::db::Database>(std::move(*opened));
  }
};

// Stores the event row as the intake does.
inline Result<void> insert_event(storage::db::Connection& connection,
                                 const domain::model::jobs::EventRecord& event) {
  return storage::db::execute_bound(
      connection, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
      {event.id, event.source_id, event.created_at, event.to_text()});
}

// Event `e` of the history job `job_id` (message `i`), stored at `at`.
inline Result<domain::model::jobs::EventRecord> put_history_event(storage::db::Connection& c,
                                                                  const domain::model::jobs::Source& source,
                                                                  const std::string& job_id, const std::string& title,
                                                                  int i, int e, std::int64_t at) {
  domain::model::jobs::EventRecord event;
  event.id = job_id + "-e" + std::to_string(e);
  event.source_id = source.id;
  event.source = source.name;
  event.source_kind = source.kind;
  event.title = title;
  event.body = "Body of message " + std::to_string(i) + " part " + std::to_string(e) +
               ", with enough words to look like a notification.";
  event.conversation_id = "conversation-" + std::to_string(i % 500);
  event.priority = "normal";
  event.sensitivity = "normal";
  event.created_at = at;
  if (auto put = insert_event(c, event); !put) return fail(std::move(put.error()));
  return event;
}

// Seven days of history: `jobs` jobs of a mail source with two events
// each, texts of made-up Latin words (a few with an accented capital) and
// Chinese words, a mix of statuses, "Zeppelin 飞艇" in the title of every
// thousandth job, a verification code in the first event of every tenth
// job (kept for the event, so that every text of that job masks it), all
// written as the intake writes them (write_job, which indexes them), in
// one transaction.
// The words of the made-up histories: 3,000 of Latin syllables (a few with
// an accented capital) drawn from `random`, then 14 Chinese ones.
inline std::vector<std::string> history_words(std::mt19937& random) {
  static const char* kSyllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "ze", "pa",
                                     "qu", "be", "do", "fi", "gu", "ha", "je", "xo", "wy", "Éc"};
  static const char* kChinese[] = {"会议", "明天", "下午", "发票", "快递", "提醒", "项目",
                                   "报告", "客户", "付款", "航班", "合同", "邮件", "通知"};
  std::vector<std::string> vocabulary;
  std::uniform_int_distribution<int> syllable(0, 19), length(2, 4);
  for (int i = 0; i < 3000; ++i) {
    std::string word;
    for (int n = length(random); n > 0; --n) word += kSyllables[syllable(random)];
    vocabulary.push_back(std::move(word));
  }
  for (const char* word : kChinese) vocabulary.emplace_back(word);
  return vocabulary;
}

inline Result<void> seed_history(storage::db::Connection& connection, int jobs) {
  using domain::model::jobs::EventRecord;
  using domain::model::jobs::Job;
  constexpr std::int64_t kWeekMs = 7LL * 24 * 3600 * 1000;
  constexpr std::int64_t kStart = 1'760'000'000'000;
  static const char* kStatuses[] = {"completed", "completed", "completed", "queued", "failed",
                                    "interrupted", "pending_summary", "completed"};
  std::mt19937 random(7);
  const std::vector<std::string> vocabulary = history_words(random);
  std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
  const auto words = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      if (!text.empty()) text += ' ';
      text += vocabulary[pick(random)];
    }
    return text;
  };
  std::uniform_int_distribution<std::int64_t> when(0, kWeekMs);
  return storage::db::transaction(connection, [&]() -> Result<void> {
    for (int i = 0; i < jobs; ++i) {
      const std::int64_t created = kStart + when(random);
      Job job;
      job.id = "job-" + std::to_string(i);
      job.source_id = "mail";
      job.source_name = "Mail";
      job.kind = "event";
      job.status = kStatuses[i % 8];
      job.priority = job.sensitivity = "normal";
      job.created_at = job.updated_at = job.ready_at = created;
      job.title = words(5);
      if (i % 1000 == 0) job.title += " Zeppelin 飞艇";
      job.text = words(30);
      for (int e = 0; e < 2; ++e) {
        EventRecord event;
        event.id = job.id + "-e" + std::to_string(e);
        event.source_id = "mail";
        event.source = "Mail";
        event.source_kind = "mail";
        event.title = words(6);
        event.body = words(60);
        const bool coded = i % 10 == 3 && e == 0;
        const std::string code = std::to_string(551000 + i % 1000);
        if (coded) event.body += " 验证码 " + code;
        event.priority = event.sensitivity = "normal";
        event.created_at = created;
        if (auto added = insert_event(connection, event); !added) return added;
        if (coded) {
          if (auto kept = storage::db::withheld_codes::add_for_event(connection, event.id, {code}); !kept) return kept;
        }
        job.event_ids.push_back(event.id);
        job.original_text += event.body + "\n\n";
      }
      if (auto written = storage::db::write_job(connection, job); !written) return written;
    }
    return {};
  });
}

// The index tables of a history in the older layout: the rows of every
// shard in the one table of that layout, the markers without their codes
// column and the layout row saying "5" (the rows keep their texts; a start
// in another layout drops them unread); the log is copied into the file.
inline Result<void> to_older_index_layout(storage::db::Connection& connection) {
  auto shards = storage::db::search::index_shards(connection);
  if (!shards) return fail(std::move(shards.error()));
  std::string one_table = "BEGIN;";
  for (std::size_t i = 1; i < shards->size(); ++i) {
    const auto& shard = (*shards)[i];
    one_table += "INSERT INTO jobs_fts(rowid, job_id, content) SELECT rowid, job_id, content FROM " + shard.rows +
                 ";INSERT INTO jobs_fts_pairs(rowid, content) SELECT rowid, content FROM " + shard.rows +
                 ";DROP TABLE " + shard.rows + ";DROP TABLE " + shard.pairs + ";";
  }
  if (auto folded = connection.execute_batch(one_table + "DROP TABLE IF EXISTS jobs_fts_shards;COMMIT;"); !folded) {
    return folded;
  }
  return connection.execute_batch(
      "BEGIN;"
      "CREATE TABLE older_markers AS SELECT rowid AS row, job_id, digest FROM jobs_fts_indexed;"
      "DROP TABLE jobs_fts_indexed;"
      "CREATE TABLE jobs_fts_indexed(job_id TEXT PRIMARY KEY, digest TEXT);"
      "INSERT INTO jobs_fts_indexed(rowid, job_id, digest) SELECT row, job_id, digest FROM older_markers;"
      "DROP TABLE older_markers;"
      "UPDATE meta SET value='5' WHERE key='fts5_index_version';"
      "COMMIT;"
      "PRAGMA wal_checkpoint(TRUNCATE);");
}

// The closed history `made` in the older layout, moved to `file`.
inline void keep_in_older_layout(const std::filesystem::path& made, const std::filesystem::path& file) {
  {
    auto connection = storage::db::Connection::open(made, storage::db::OpenMode::read_write_create);
    if (!connection) throw std::runtime_error(connection.error().message);
    if (auto older = to_older_index_layout(*connection); !older) throw std::runtime_error(older.error().message);
  }
  std::filesystem::rename(made, file);
}

// The file of the shared history of `jobs` jobs, seeded when missing.
inline std::filesystem::path shared_history_file(int jobs) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("tovu-bench-history-3-" + std::string(storage::db::search::kIndexVersion) + "-" +
       std::to_string(jobs) + ".sqlite");
  if (std::filesystem::exists(file)) return file;
  SeededDatabase made([jobs](storage::db::Connection& c) { return seed_history(c, jobs); });
  // Closing the handle checkpoints the log into the file, which is kept
  // before the directory goes.
  auto exit = made.database->worker_exit();
  made.database.reset();
  (void)storage::db::await_worker_exit(*exit, std::chrono::seconds(60));
  std::filesystem::rename(made.file(), file);
  std::error_code ignored;
  std::filesystem::remove_all(made.dir, ignored);
  return file;
}

}  // namespace tovu::bench

#endif  // TOVU_BENCH_SEEDED_DATABASE_H_
