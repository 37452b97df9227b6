// File-system paths as record fields: a JSON string read into a
// std::filesystem::path (its bytes as they stand) and written back as a
// string. Including this header makes std::filesystem::path a member type
// the tables know; record::file_path names the kind where one is given.
//
// A path is bytes; JSON text is UTF-8. A writer of a path that is not valid
// UTF-8 gives text that is not valid UTF-8 either: writers of records with
// paths check their output (text::is_valid_utf8) and refuse to store it.
#ifndef TOVU_DOMAIN_RECORD_FILE_PATH_H_
#define TOVU_DOMAIN_RECORD_FILE_PATH_H_

#include <filesystem>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/record/kinds.h"
#include "domain/record/source.h"

namespace tovu::domain::record {

struct FilePath {
  using value_type = std::filesystem::path;
  Result<void> read(Source& source, std::filesystem::path& out) const {
    std::string text;
    if (auto read = read_text(source, text); !read) return read;
    out = std::filesystem::path(std::move(text));
    return {};
  }
  void write_text(const std::filesystem::path& value, std::string& out) const {
    json::append_string(out, value.native());
  }
  json::Value to_value(const std::filesystem::path& value) const {
    return json::Value(value.native());
  }
};

inline constexpr FilePath file_path{};

template <>
struct DefaultKind<std::filesystem::path> {
  static constexpr FilePath make() { return {}; }
};

}  // namespace tovu::domain::record

#endif  // TOVU_DOMAIN_RECORD_FILE_PATH_H_
