// The position of a list paged by keyset (created_at, id): a time in ms
// since the Unix epoch and an identifier, given as a JSON array of exactly
// these two elements.
#ifndef TOVU_DOMAIN_QUERY_CURSOR_H_
#define TOVU_DOMAIN_QUERY_CURSOR_H_

#include <cstdint>
#include <string>
#include <utility>

namespace tovu::domain::query {

using Cursor = std::pair<std::int64_t, std::string>;

}  // namespace tovu::domain::query

#endif  // TOVU_DOMAIN_QUERY_CURSOR_H_
