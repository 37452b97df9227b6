#include "storage/db/pair_tokenizer.h"

#include <sqlite3.h>

#include <string>

#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::storage::db {

namespace {

// The tokenizer keeps no state: every instance is this one object.
char instance;

int create(void*, const char**, int, Fts5Tokenizer** out) {
  *out = reinterpret_cast<Fts5Tokenizer*>(&instance);
  return SQLITE_OK;
}

void destroy(Fts5Tokenizer*) {}

using TokenSink = int (*)(void*, int, const char*, int, int, int);

int tokenize(Fts5Tokenizer*, void* context, int flags, const char* bytes, int size, TokenSink emit) {
  if (size <= 0 || !bytes) return SQLITE_OK;
  const std::string_view text(bytes, static_cast<std::size_t>(size));
  const bool query = (flags & FTS5_TOKENIZE_QUERY) != 0;
  // A trimmed search term never holds white space at its ends, so no
  // token needs it: white space splits the text into runs. So does U+0000:
  // FTS5 ends a term at a NUL byte when it writes a segment, and a term
  // cut short there damages the index.
  const auto blank = [](const text::Scalar& scalar) {
    return scalar.valid && (scalar.value == 0 || text::is_white_space(scalar.value));
  };
  text::Scalar previous{};
  bool has_previous = false;
  std::size_t run = 0;  // characters of the current run, up to 2
  const auto flush_single = [&]() -> int {
    // A query of one character is that character.
    if (!query || run != 1) return SQLITE_OK;
    return emit(context, 0, bytes + previous.offset, static_cast<int>(previous.length),
                static_cast<int>(previous.offset),
                static_cast<int>(previous.offset + previous.length));
  };
  std::size_t offset = 0;
  while (offset < text.size()) {
    const text::Scalar scalar = text::decode_at(text, offset);
    offset += scalar.length;
    if (blank(scalar)) {
      if (const int rc = flush_single(); rc != SQLITE_OK) return rc;
      has_previous = false;
      run = 0;
      continue;
    }
    const int start = static_cast<int>(scalar.offset);
    const int end = static_cast<int>(scalar.offset + scalar.length);
    if (!query) {
      if (const int rc = emit(context, 0, bytes + start, end - start, start, end); rc != SQLITE_OK) {
        return rc;
      }
    }
    if (has_previous) {
      const int from = static_cast<int>(previous.offset);
      if (const int rc = emit(context, 0, bytes + from, end - from,
                              from, end);
          rc != SQLITE_OK) {
        return rc;
      }
    }
    previous = scalar;
    has_previous = true;
    if (run < 2) ++run;
  }
  return flush_single();
}

fts5_api* fts5_of(sqlite3* handle) {
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(handle, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
    sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
  }
  sqlite3_finalize(statement);
  return api;
}

}  // namespace

int register_pair_tokenizer(sqlite3* handle) {
  fts5_api* api = fts5_of(handle);
  if (!api) return SQLITE_ERROR;
  static fts5_tokenizer tokenizer = {&create, &destroy, &tokenize};
  return api->xCreateTokenizer(api, kPairTokenizer.data(), nullptr, &tokenizer, nullptr);
}

}  // namespace tovu::storage::db
