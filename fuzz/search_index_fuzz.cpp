// Arbitrary bytes through the rows of the job search index: each input is
// split at 0xFF 0xFF into texts that become index rows (every third one is
// then removed again, naming the text it was made of), and the whole input
// goes into the pairs index as it stands; then FTS5's check of both
// indexes must pass and a search for any of the texts must
// answer. The segments are merged at every write, so a term that damages
// the index shows at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "storage/db/connection.h"
#include "storage/db/search_index.h"

namespace {

namespace db = tovu::storage::db;

void require(bool condition) {
  if (!condition) std::abort();
}

db::Connection& connection() {
  static db::Connection* open = [] {
    auto made = db::Connection::open(":memory:", db::OpenMode::read_write_create);
    require(made.has_value());
    return new db::Connection(std::move(*made));
  }();
  return *open;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  db::Connection& c = connection();
  require(db::search::drop_index_tables(c).has_value());
  require(db::search::create_index_tables(c).has_value());
  require(c.execute_batch("INSERT INTO jobs_fts(jobs_fts, rank) VALUES('automerge', 2);"
                          "INSERT INTO jobs_fts_pairs(jobs_fts_pairs, rank) VALUES('automerge', 2);"
                          "INSERT INTO jobs_fts(jobs_fts, rank) VALUES('crisismerge', 2);"
                          "INSERT INTO jobs_fts_pairs(jobs_fts_pairs, rank) VALUES('crisismerge', 2);")
              .has_value());
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> texts;
  for (std::size_t start = 0;;) {
    const std::size_t end = input.find("\xff\xff", start);
    texts.push_back(db::search_form(input.substr(start, end - start)));
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string id = "job-" + std::to_string(i);
    require(db::search::insert_row(c, id, texts[i], "digest", "").has_value());
  }
  for (std::size_t i = 0; i < texts.size(); i += 3) {
    auto rowid = db::query_nullable_integer(c, "SELECT rowid FROM jobs_fts_indexed WHERE job_id=?1",
                                            {std::string_view("job-" + std::to_string(i))});
    require(rowid && *rowid);
    require(db::search::remove_row(c, **rowid, texts[i]).has_value());
  }
  // The tokenizer alone, given the bytes as they came.
  require(db::execute_bound(c, "INSERT INTO jobs_fts_pairs(rowid, content) VALUES(-1, ?1)", {input})
              .has_value());
  require(c.execute_batch("INSERT INTO jobs_fts(jobs_fts) VALUES('integrity-check');"
                          "INSERT INTO jobs_fts_pairs(jobs_fts_pairs) VALUES('integrity-check');")
              .has_value());
  for (const std::string& text : texts) {
    std::string phrase = "\"";
    for (char ch : text.substr(0, 16)) {
      if (ch == '"') phrase.push_back('"');
      phrase.push_back(ch);
    }
    phrase.push_back('"');
    for (const char* sql : {"SELECT count(*) FROM jobs_fts WHERE jobs_fts MATCH ?1",
                            "SELECT count(*) FROM jobs_fts_pairs WHERE jobs_fts_pairs MATCH ?1"}) {
      // A phrase of ill-formed bytes may be refused as a query; it must
      // not crash.
      (void)db::query_nullable_integer(c, sql, {std::string_view(phrase)});
    }
  }
  return 0;
}
