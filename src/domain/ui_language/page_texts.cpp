/*
 * Reads a small JavaScript array of text pairs with a hand-written recursive reader and keeps the
 * result for the whole process. The reader has one position in the script; each token taken also
 * skips the blanks and comments behind it, so every step starts directly at the next token. The
 * first mismatch ends the reading with an error that names the line. The embedded script goes
 * through the same public reader, but an error there stops the process.
 */
#include "domain/ui_language/page_texts.h"

#include <cstdlib>

#include "base/log.h"

namespace tovu::domain::ui_language {
namespace {

// The script's own grammar, no more of JavaScript: line comments, blanks,
// single- or double-quoted strings with the escapes \\ \' \" and \n, arrays
// of rows and the plural objects.
class TableReader {
 public:
  // Keeps only a view, so the script must outlive the reader; the rows it returns own their
  // strings.
  explicit TableReader(std::string_view script) : script_(script) {}

  Result<std::vector<PageText>> rows() {
    // Needed once at the start, because later blanks are skipped by the token before them.
    skip_blanks();
    for (std::string_view word : {"export", "const", "TEXTS", "=", "["}) {
      if (!take(word)) return failure("the table's head");
    }
    std::vector<PageText> rows;
    for (;;) {
      // Tested at the start of each turn, which allows both an empty table and a comma after the
      // last row.
      if (take("]")) break;
      auto row = read_row();
      if (!row) return std::unexpected(std::move(row.error()));
      rows.push_back(std::move(*row));
      if (!take(",") && !peek("]")) return failure("a comma between rows");
    }
    // The result is ignored because the semicolon is optional; anything else behind the table is
    // an error.
    take(";");
    if (at_ != script_.size()) return failure("the end of the table");
    return rows;
  }

 private:
  Result<PageText> read_row() {
    if (!take("[")) return failure("a row");
    PageText row;
    auto chinese = read_string();
    if (!chinese) return std::unexpected(std::move(chinese.error()));
    row.chinese = std::move(*chinese);
    if (!take(",")) return failure("a comma after the Chinese text");
    if (take("{")) {
      bool has_other = false;
      // The forms may come in either order, and a repeated one replaces the earlier. "one" may be
      // missing but "other" may not, as it serves all remaining counts.
      while (!take("}")) {
        const bool one = take("one");
        if (!one && !take("other")) return failure("a plural form");
        if (!take(":")) return failure("a colon after the plural form");
        auto form = read_string();
        if (!form) return std::unexpected(std::move(form.error()));
        if (one) {
          row.english_one = std::move(*form);
        } else {
          row.english = std::move(*form);
          has_other = true;
        }
        if (!take(",") && !peek("}")) return failure("a comma between plural forms");
      }
      if (!has_other) return failure("the plural form other");
    } else {
      auto english = read_string();
      if (!english) return std::unexpected(std::move(english.error()));
      row.english = std::move(*english);
    }
    take(",");
    if (!take("]")) return failure("the end of a row");
    return row;
  }

  // Scans with its own index and moves at_ only past a complete string or onto an unknown escape.
  // An unclosed string is therefore reported on the line where it begins.
  Result<std::string> read_string() {
    if (at_ >= script_.size() || (script_[at_] != '\'' && script_[at_] != '"')) return failure("a string");
    const char quote = script_[at_];
    std::string text;
    for (std::size_t at = at_ + 1; at < script_.size(); ++at) {
      const char c = script_[at];
      // A raw line feed ends the attempt, so a missing quote cannot swallow the following rows; a
      // line feed in a text must be written \n.
      if (c == '\n') break;
      if (c == quote) {
        at_ = at + 1;
        skip_blanks();
        return text;
      }
      if (c != '\\') {
        text.push_back(c);
        continue;
      }
      if (++at == script_.size()) break;
      switch (script_[at]) {
        case '\\': text.push_back('\\'); break;
        case '\'': text.push_back('\''); break;
        case '"': text.push_back('"'); break;
        case 'n': text.push_back('\n'); break;
        default: at_ = at; return failure("a known escape");
      }
    }
    return failure("the end of a string");
  }

  // at_ must not pass the script's size, or substr would throw; being equal to it is fine and
  // matches no token.
  bool peek(std::string_view word) const { return script_.substr(at_).starts_with(word); }

  bool take(std::string_view word) {
    if (!peek(word)) return false;
    at_ += word.size();
    skip_blanks();
    return true;
  }

  void skip_blanks() {
    while (at_ < script_.size()) {
      const char c = script_[at_];
      if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        ++at_;
      } else if (script_.substr(at_).starts_with("//")) {
        const std::size_t end = script_.find('\n', at_);
        // A comment on the last line may lack a line feed; the position then goes to the end of
        // the script.
        at_ = end == std::string_view::npos ? script_.size() : end + 1;
      } else {
        break;
      }
    }
  }

  std::unexpected<Error> failure(std::string_view wanted) const {
    std::size_t line = 1;
    for (std::size_t i = 0; i < at_ && i < script_.size(); ++i) line += script_[i] == '\n' ? 1 : 0;
    return fail("page text table: line " + std::to_string(line) + " lacks " + std::string(wanted));
  }

  std::string_view script_;
  std::size_t at_ = 0;
};

}  // namespace

Result<std::vector<PageText>> read_page_table(std::string_view script) { return TableReader(script).rows(); }

const std::vector<PageText>& page_texts() {
  static const std::vector<PageText> rows = [] {
    auto read = read_page_table(page_table_script());
    if (!read) {
      log::error("UI_PAGE_TEXT_TABLE_INVALID; effect=unknown");
      std::abort();
    }
    return std::move(*read);
  }();
  return rows;
}

}  // namespace tovu::domain::ui_language
