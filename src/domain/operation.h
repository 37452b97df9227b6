// The operation fingerprint: a digest of an operation's kind and parameters
// that is the same whenever they mean the same thing, whatever the order in
// which the keys of the parameter objects were written.
#ifndef TOVU_DOMAIN_OPERATION_H_
#define TOVU_DOMAIN_OPERATION_H_

#include <string>
#include <string_view>

#include "base/json/value.h"

namespace tovu::domain::operation {

// The text that fingerprint() hashes: the compact JSON text of the array
// [kind, params], objects with their keys in ascending byte order.
std::string canonical_text(std::string_view kind, const json::Value& params);

// SHA-256 of canonical_text(), as 64 lower-case hex digits. Never fails.
std::string fingerprint(std::string_view kind, const json::Value& params);

}  // namespace tovu::domain::operation

#endif  // TOVU_DOMAIN_OPERATION_H_
