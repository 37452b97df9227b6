// TOML text of an ordered document.
//
// Within each table: its plain keys first, then its sub-tables as
// `[a.b]` sections, then its arrays of tables as `[[a.c]]` sections, each
// group in insertion order. Keys are bare when they are made of A-Z a-z 0-9
// _ -, quoted otherwise; strings are basic strings with TOML escapes;
// floats have the shortest text that reads back as the same value (with a
// point or an exponent; `nan`, `inf` with a sign when it is set).
#ifndef TOVU_BASE_TOML_WRITE_H_
#define TOVU_BASE_TOML_WRITE_H_

#include <string>

#include "base/toml/document.h"

namespace tovu::toml {

std::string write(const Table& document);

}  // namespace tovu::toml

#endif  // TOVU_BASE_TOML_WRITE_H_
