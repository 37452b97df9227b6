/*
 * Reads a `.env` document into a map of variables and rewrites it for one variable. Reading joins
 * physical lines into logical ones and then hands them in document order to one Reader; the first
 * failure ends the whole read. Rewriting uses a line splitter of its own that keeps the line
 * endings, replaces or drops the defining lines and copies the others byte for byte. The text goes
 * through the reader before and after the rewriting, so a document the reader rejects is neither
 * edited nor returned.
 */
#include "storage/env_file/document.h"

#include <unicode/uchar.h>

#include <vector>

#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::storage::env_file {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// White space that does not end a physical line.
bool is_inline_space(char32_t c) { return c != U'\n' && c != U'\r' && text::is_white_space(c); }

// The character at `offset`, without a call into the decoder for ASCII.
text::Scalar scalar_at(std::string_view text, std::size_t offset) {
  // Where char is signed, a byte from 0x80 up is negative and would pass the ASCII test below
  // without this cast.
  const unsigned char byte = static_cast<unsigned char>(text[offset]);
  if (byte < 0x80) return text::Scalar{byte, offset, 1, true};
  return text::decode_at(text, offset);
}

std::string_view skip_bom(std::string_view text) {
  while (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  return text;
}

// Index just after the LF that ends the physical line starting at `from`,
// or the end of the text.
std::size_t physical_end(std::string_view text, std::size_t from) {
  const std::size_t lf = text.find('\n', from);
  return lf == std::string_view::npos ? text.size() : lf + 1;
}

// ---- Reading ------------------------------------------------------------

// Where a scan of the reader's line joining stands after a character.
enum class Split { plain, white, escape, single, dbl, dbl_escape };

// The reader's logical lines: physical lines joined while a quoted section
// is open, each without its final LF (and a CR before it), or cut at the
// `#` of a comment that follows white space. Comment lines are left out.
Result<std::vector<std::string_view>> logical_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    std::size_t end = physical_end(text, pos);
    // Tested only where a logical line starts, and before any quote is looked at: the apostrophe
    // in `# don't` opens no section, while a `#` line inside an open quote stays part of the
    // value.
    if (text::trim_start(text.substr(pos, end - pos)).starts_with('#')) {
      pos = end;
      continue;
    }
    Split state = Split::plain;
    std::size_t cursor = pos;
    std::optional<std::size_t> comment;
    // Each turn scans one more physical line of the same logical line; `start` stays put while
    // `end` moves on.
    for (;;) {
      while (cursor < end && !comment) {
        const text::Scalar scalar = scalar_at(text, cursor);
        const char32_t c = scalar.value;
        switch (state) {
          case Split::white:
            // Only white space outside quotes leads here, so `A=b #c` is cut before the `#` and
            // `A=b#c` is not.
            if (c == U'#') {
              comment = cursor;
              break;
            }
            // Any other character after white space is treated just as in plain text.
            [[fallthrough]];
          case Split::plain:
            if (is_inline_space(c)) {
              state = Split::white;
            } else if (c == U'\\') {
              state = Split::escape;
            } else if (c == U'"') {
              state = Split::dbl;
            } else if (c == U'\'') {
              state = Split::single;
            } else {
              state = Split::plain;
            }
            break;
          // Whatever follows the backslash is passed over, so `\"` opens no quoted section.
          case Split::escape:
            state = Split::plain;
            break;
          case Split::dbl:
            if (c == U'\\') state = Split::dbl_escape;
            if (c == U'"') state = Split::plain;
            break;
          case Split::dbl_escape:
            state = Split::dbl;
            break;
          case Split::single:
            if (c == U'\'') state = Split::plain;
            break;
        }
        cursor += scalar.length;
      }
      if (comment) {
        lines.push_back(text.substr(start, *comment - start));
        // The rest of the physical line is skipped unscanned, so a quote inside the comment cannot
        // join the next line.
        pos = end;
        break;
      }
      if (state == Split::plain) {
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\n')) {
          line.remove_suffix(1);
          if (line.ends_with('\r')) line.remove_suffix(1);
        }
        lines.push_back(line);
        pos = end;
        break;
      }
      // An open quote joins the next physical line; at the end of the text
      // an open quote, a trailing backslash or trailing white space is an
      // error.
      if (end == text.size()) return fail(std::string(kSyntaxInvalid));
      // `state` and `cursor` carry over, so the scan goes on inside the open quote and looks at no
      // character twice.
      end = physical_end(text, end);
    }
  }
  return lines;
}

// Parses one logical line per call and gathers the definitions. Lines must come in document order,
// because a reference sees only the definitions made before it.
class Reader {
 public:
  // `launch` null: references are kept as written.
  explicit Reader(const Variables* launch) : launch_(launch) {}

  Result<void> line(std::string_view line) {
    std::string_view rest = text::trim_start(line);
    if (rest.empty() || rest.front() == '#') return {};
    auto name = take_name(rest);
    if (!name) return invalid();
    rest = text::trim_start(rest);
    // `export` is a prefix only when no `=` comes next: `export A=1` defines A, but `export=1`
    // defines a variable named export.
    if (*name == "export" && !rest.starts_with('=')) {
      name = take_name(rest);
      if (!name) return invalid();
      rest = text::trim_start(rest);
    }
    if (!rest.starts_with('=')) return invalid();
    rest = text::trim_start(rest.substr(1));
    std::string value;
    // The `#` in `A=#x` follows no white space, so the line arrives here uncut; the value is then
    // empty.
    if (!rest.empty() && rest.front() != '#') {
      auto parsed = this->value(rest);
      if (!parsed) return fail(std::move(parsed.error()));
      value = std::move(*parsed);
    }
    // The two maps differ once a name is repeated. After `A=1`, `A=2` and `B=$A`, with no A in the
    // launch environment, B is 2 but the A handed out is 1. The value is copied here first because
    // the next statement moves it away.
    earlier_.insert_or_assign(std::string(*name), value);
    variables_.try_emplace(std::string(*name), std::move(value));
    return {};
  }

  // Moves the result out, so call it once, after the last line.
  Variables take() { return std::move(variables_); }

 private:
  enum class Reference { none, bare, braced };

  static std::unexpected<Error> invalid() { return fail(std::string(kSyntaxInvalid)); }

  // Cuts a name off the front of `rest` and returns a view into the same line. On failure `rest`
  // is left as it was.
  static std::optional<std::string_view> take_name(std::string_view& rest) {
    if (rest.empty() || !(is_ascii_letter(rest.front()) || rest.front() == '_')) return std::nullopt;
    std::size_t length = 1;
    while (length < rest.size()) {
      const char c = rest[length];
      if (!(is_ascii_letter(c) || is_ascii_digit(c) || c == '_' || c == '.')) break;
      ++length;
    }
    const std::string_view name = rest.substr(0, length);
    rest.remove_prefix(length);
    return name;
  }

  // Appends what a reference stands for; a name found nowhere adds nothing. Without a launch map
  // both `$A` and `${A}` come out as `${A}`, so the two spellings compare equal in unexpanded
  // form.
  void substitute(const std::string& name, std::string& out) const {
    if (!launch_) {
      out.append("${").append(name).append("}");
      return;
    }
    if (auto found = launch_->find(name); found != launch_->end()) {
      out += found->second;
    } else if (auto defined = earlier_.find(name); defined != earlier_.end()) {
      out += defined->second;
    }
  }

  // Decodes one value in a single pass. The order of the branches sets the precedence: an escaped
  // character and single-quoted text are settled before `$` can start a reference, and `$` is
  // tested before the double-quote branch so that references also work inside double quotes.
  Result<std::string> value(std::string_view text) const {
    std::string out;
    bool single = false;
    bool dbl = false;
    bool escaped = false;
    bool at_end = false;  // after the blank or TAB that ends a bare value
    Reference reference = Reference::none;
    std::string name;
    for (std::size_t i = 0; i < text.size();) {
      const text::Scalar scalar = scalar_at(text, i);
      const std::string_view bytes = text.substr(i, scalar.length);
      const char32_t c = scalar.value;
      i += scalar.length;
      if (at_end) {
        // Once a bare value has ended, only blanks, TABs and a comment may follow: `A=b c` is a
        // syntax error, `A=b  #c` gives `b`.
        if (c == U' ' || c == U'\t') continue;
        if (c == U'#') break;
        return invalid();
      }
      if (escaped) {
        if (c == U'\\' || c == U'\'' || c == U'"' || c == U'$' || c == U' ') {
          out += bytes;
        } else if (c == U'n') {
          // `\n` is the one escape that stands for another character; one outside the accepted
          // set, such as `\t`, makes the document invalid.
          out += '\n';
        } else {
          return invalid();
        }
        escaped = false;
      } else if (single) {
        if (c == U'\'') {
          single = false;
        } else {
          out += bytes;
        }
      } else if (reference == Reference::bare) {
        // Only letters and digits extend a bare name. With A defined as 1, `$A_B` gives `1_B`,
        // while `${A_B}` looks up the whole of A_B.
        if (scalar.valid && u_isalnum(static_cast<UChar32>(c))) {
          name += bytes;
        } else if (c == U'{' && name.empty()) {
          reference = Reference::braced;
        } else {
          // The character that ends the name is taken as it stands.
          substitute(name, out);
          name.clear();
          reference = Reference::none;
          out += bytes;
        }
      } else if (reference == Reference::braced) {
        if (c == U'}') {
          substitute(name, out);
          name.clear();
          reference = Reference::none;
        } else {
          name += bytes;
        }
      } else if (c == U'$') {
        reference = Reference::bare;
      } else if (dbl) {
        if (c == U'"') {
          dbl = false;
        } else if (c == U'\\') {
          escaped = true;
        } else {
          out += bytes;
        }
      } else if (c == U'\'') {
        single = true;
      } else if (c == U'"') {
        dbl = true;
      } else if (c == U'\\') {
        escaped = true;
      } else if (c == U' ' || c == U'\t') {
        at_end = true;
      } else {
        out += bytes;
      }
    }
    if (single || dbl || reference == Reference::braced) return invalid();
    // A bare reference has no closing mark, so one that runs to the end of the value, as in
    // `A=$B`, is resolved only here.
    if (reference == Reference::bare) substitute(name, out);
    // A backslash at the very end is dropped.
    return out;
  }

  // Borrowed; the map must outlive the reader.
  const Variables* launch_;
  Variables earlier_;    // the latest definition of each name so far
  Variables variables_;  // the first definition of each name
};

// The logical lines are views into `text`, which must stay unchanged until the last one is parsed.
Result<Variables> read(std::string_view text, const Variables* launch) {
  auto lines = logical_lines(skip_bom(text));
  if (!lines) return fail(std::move(lines.error()));
  Reader reader(launch);
  for (const std::string_view line : *lines) {
    if (auto read = reader.line(line); !read) return fail(std::move(read.error()));
  }
  return reader.take();
}

// ---- Rewriting ----------------------------------------------------------

// Where a scan of the rewriter's line splitting stands.
enum class Scan { plain, dbl, single, comment };

// Scans a logical line (or the document from `from`) outside quotes; calls
// `at_comment(index)` for the `#` that starts a comment and `at_line_end(index)`
// for an LF that ends the logical line. Either returns true to stop.
template <class AtComment, class AtLineEnd>
void scan(std::string_view text, std::size_t from, AtComment at_comment, AtLineEnd at_line_end) {
  Scan state = Scan::plain;
  bool escaped = false;
  bool after_space = false;
  // True only for the first character of the whole scan, not after each LF. A caller that wants
  // every line's leading `#` recognised must start a new scan per line, as split_lines does.
  bool line_start = true;
  for (std::size_t i = from; i < text.size();) {
    const text::Scalar scalar = scalar_at(text, i);
    const char32_t c = scalar.value;
    const std::size_t at = i;
    i += scalar.length;
    bool space = false;
    switch (state) {
      case Scan::comment:
        // Quotes are not looked at in a comment, so the apostrophe in `# don't` does not hide the
        // LF that ends the line.
        if (c == U'\n' && at_line_end(at)) return;
        break;
      case Scan::dbl:
        if (escaped) {
          escaped = false;
        } else if (c == U'\\') {
          escaped = true;
        } else if (c == U'"') {
          state = Scan::plain;
        }
        break;
      case Scan::single:
        if (c == U'\'') state = Scan::plain;
        break;
      case Scan::plain:
        if (escaped) {
          escaped = false;  // an escaped blank does not start a comment
        } else if (c == U'\\') {
          escaped = true;
        } else if (c == U'"') {
          state = Scan::dbl;
        } else if (c == U'\'') {
          state = Scan::single;
        } else if (c == U'#' && (line_start || after_space)) {
          state = Scan::comment;
          if (at_comment(at)) return;
        } else if (c == U'\n') {
          if (at_line_end(at)) return;
        } else {
          space = text::is_white_space(c);
        }
        break;
    }
    // `space` is set only by unescaped white space outside quotes, so in `A="x "#y` the `#` starts
    // no comment.
    after_space = space;
    line_start = false;
  }
}

// The rewriter's logical lines, each with its LF (the last may have none).
std::vector<std::string_view> split_lines(std::string_view document) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < document.size()) {
    // Stands when the scan reports no line end, which makes the remainder the last line. The lines
    // therefore cover the document without gaps, and joining them gives it back unchanged.
    std::size_t end = document.size();
    scan(
        document, start, [](std::size_t) { return false; },
        [&](std::size_t lf) {
          end = lf + 1;
          return true;
        });
    lines.push_back(document.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Compares the trimmed text before the first `=`, so a name that occurs only in a value does not
// count: `TOVU_B=TOVU_A` defines TOVU_B alone.
bool defines(std::string_view line, std::string_view name) {
  std::string_view rest = text::trim_start(skip_bom(line));
  if (rest.starts_with('#')) return false;
  if (rest.starts_with("export ")) rest = text::trim_start(rest.substr(7));
  const std::size_t equals = rest.find('=');
  if (equals == std::string_view::npos) return false;
  return text::trim(rest.substr(0, equals)) == name;
}

// Inverse of what Reader does with a double-quoted value: `a"b$c` is written as `"a\"b\$c"`. An
// unescaped `$` would be read back as a reference, and LF becomes `\n` so that it adds no physical
// line. Going byte by byte is enough, since no byte of a multi-byte UTF-8 character equals an
// ASCII one.
std::string quoted(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '"' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

Result<Variables> parse_document(std::string_view text, const Variables& launch) { return read(text, &launch); }

Result<Variables> parse_document_unexpanded(std::string_view text) { return read(text, nullptr); }

// Scanning from the start of the line lets the quotes decide: `A="x #y" #z` gives `#z`. The result
// is a view into `line`.
std::optional<std::string_view> trailing_comment(std::string_view line) {
  std::optional<std::size_t> hash;
  scan(
      line, 0,
      [&](std::size_t at) {
        hash = at;
        return true;
      },
      [](std::size_t) { return false; });
  if (!hash) return std::nullopt;
  std::string_view comment = line.substr(*hash);
  while (comment.ends_with('\n') || comment.ends_with('\r')) comment.remove_suffix(1);
  return comment;
}

// Narrower than what the reader accepts, which also allows `.` in a name.
bool is_managed_name(std::string_view name) {
  if (!name.starts_with("TOVU_")) return false;
  for (const char c : name) {
    if (!(is_ascii_letter(c) || is_ascii_digit(c) || c == '_')) return false;
  }
  return true;
}

// The limit counts bytes, not characters: 10,922 three-byte characters (32,766 bytes) fit, one
// more does not. UTF-8 is checked before the loop decodes the text.
bool is_storable_value(std::string_view value) {
  if (value.size() > kValueLimit || !text::is_valid_utf8(value)) return false;
  for (const text::Scalar scalar : text::scalars(value)) {
    const char32_t c = scalar.value;
    if (c < 32 && c != U'\t' && c != U'\n' && c != U'\r') return false;
    if (c >= 127 && c <= 159) return false;
  }
  return true;
}

Result<std::string> replace_variable(std::string_view document, std::string_view name,
                                     const std::optional<std::string>& value) {
  // A document that is already invalid is refused instead of edited. The unexpanded form is enough
  // for this check and needs no launch environment.
  if (auto current = parse_document_unexpanded(document); !current) return fail(std::move(current.error()));
  if (!is_managed_name(name)) return fail("受管理变量名无效");
  if (value && !is_storable_value(*value)) return fail("凭据过长或含不支持的控制字符");

  std::string out;
  // The 4 covers `=`, two quotes and the LF. Escapes and a kept comment can need more; this only
  // saves reallocations.
  out.reserve(document.size() + (value ? value->size() + name.size() + 4 : 0));
  bool defined = false;
  for (const std::string_view line : split_lines(document)) {
    if (!defines(line, name)) {
      out += line;
      continue;
    }
    const std::optional<std::string_view> comment = trailing_comment(line);
    // With `TOVU_A=1 #x` and `TOVU_A=2 #y`, storing 3 leaves `TOVU_A="3" #x` and `#y`; removing
    // the variable leaves `#x` and `#y`. An `export` before the name is not carried over.
    if (!defined && value) {
      out.append(name).append("=").append(quoted(*value));
      if (comment) out.append(" ").append(*comment);
      out += '\n';
    } else if (comment) {
      out.append(*comment).append("\n");
    }
    defined = true;
  }
  if (!defined && value) {
    // The last line may lack its LF; without this the new definition would run on from it.
    if (!out.empty() && !out.ends_with('\n')) out += '\n';
    out.append(name).append("=").append(quoted(*value)).append("\n");
  }
  if (out.size() > kDocumentLimit) return fail(".env 超出 1 MiB 限制；未保存");
  // The splitter and the reader follow separate rules, so the result must pass the reader before
  // it is handed back.
  if (auto rewritten = parse_document_unexpanded(out); !rewritten) return fail(std::move(rewritten.error()));
  return out;
}

}  // namespace tovu::storage::env_file
