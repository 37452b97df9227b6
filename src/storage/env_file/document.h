// The managed environment file's grammar: reading a `.env` document into its
// variables, and rewriting it for one variable while every other line stays
// as it is.
//
// A document is UTF-8 text of at most 1 MiB. Leading U+FEFF characters are
// skipped. Physical lines are joined while a single- or double-quoted
// section is open; a logical line that is empty, white space or begins with
// `#` is ignored; every other line is `[export ]NAME = value` with a name of
// ASCII letters, digits, `_` and `.` that does not begin with a digit or
// `.`. Values may be bare (up to a blank or TAB, then only blanks, TABs and
// a `#` comment), single-quoted (literal) or double-quoted (`\` escapes `\`,
// `'`, `"`, `$`, blank and `n`); `$NAME` and `${NAME}` outside single quotes
// take the launch environment's value, else the latest earlier definition
// in the document, else nothing. The first definition of a name counts. A
// syntax error anywhere makes the whole document invalid, and the one
// message for it never shows the line or its place (it may hold a secret).
//
// `replace_variable` writes `NAME="value"` (LF as `\n`, and `"`, `$`, `\`
// escaped) in place of the first line that defines the name, keeping its
// trailing comment; later definitions become their comment or vanish; a
// name not defined yet is appended. Names written are "TOVU_" followed by
// ASCII letters, digits and `_`; values written are at most 32,768 bytes of
// UTF-8 without control characters other than TAB, LF and CR.
#ifndef TOVU_STORAGE_ENV_FILE_DOCUMENT_H_
#define TOVU_STORAGE_ENV_FILE_DOCUMENT_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::env_file {

// Name -> value, in byte order of the names.
using Variables = std::map<std::string, std::string, std::less<>>;

inline constexpr std::size_t kDocumentLimit = 1024 * 1024;
inline constexpr std::size_t kValueLimit = 32 * 1024;

inline constexpr std::string_view kSyntaxInvalid = ".env 语法无效；内容已隐藏，请检查引号和换行";

// The variables the document defines; `launch` is the launch environment
// that `$` references read first.
Result<Variables> parse_document(std::string_view text, const Variables& launch);

// The definitions as written: every `$` reference stays "${NAME}" instead
// of taking a value. Two documents whose definitions read the same this way
// differ in no variable except through what the references name.
Result<Variables> parse_document_unexpanded(std::string_view text);

// The document rewritten so that it defines `name` as `value`, or no longer
// defines it when `value` is empty.
Result<std::string> replace_variable(std::string_view document, std::string_view name,
                                     const std::optional<std::string>& value);

// The comment that ends a logical line: from the first `#` outside quotes
// that begins the line or follows white space, without trailing CR and LF.
std::optional<std::string_view> trailing_comment(std::string_view line);

// "TOVU_" followed by ASCII letters, digits and `_` only.
bool is_managed_name(std::string_view name);
// At most kValueLimit bytes of UTF-8, no code point below 32 other than TAB,
// LF and CR, none from 127 to 159.
bool is_storable_value(std::string_view value);

}  // namespace tovu::storage::env_file

#endif  // TOVU_STORAGE_ENV_FILE_DOCUMENT_H_
