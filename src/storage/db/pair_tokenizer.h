// The FTS5 tokenizer "tovu_pairs", registered on every connection: a text
// is indexed as each of its characters (Unicode scalars; ill-formed bytes
// as one character each) and each pair of neighbouring characters, white
// space and U+0000 left out; a query text of one character is that
// character, of more its pairs. The text is taken as it stands (no case folding), so a
// one- or two-character term finds, in one token, every row that may hold
// its bytes.
#ifndef TOVU_STORAGE_DB_PAIR_TOKENIZER_H_
#define TOVU_STORAGE_DB_PAIR_TOKENIZER_H_

#include <string_view>

struct sqlite3;

namespace tovu::storage::db {

inline constexpr std::string_view kPairTokenizer = "tovu_pairs";

// An SQLite result code (SQLITE_OK = 0 when registered).
int register_pair_tokenizer(sqlite3* handle);

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_PAIR_TOKENIZER_H_
