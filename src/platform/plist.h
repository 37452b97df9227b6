// XML property lists, read into JSON values: a dict becomes an object, an
// array an array, string, integer, real, true and false the matching
// values; date and data become their text. Comparing two read lists as
// values is comparing the property lists.
#ifndef TOVU_PLATFORM_PLIST_H_
#define TOVU_PLATFORM_PLIST_H_

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::platform::plist {

// The top-level value of an XML property list; fails on anything else
// (binary lists included) with a message that names no content.
Result<json::Value> parse(std::string_view bytes);

// The text of `text` escaped for an XML element.
std::string escape(std::string_view text);

}  // namespace tovu::platform::plist

#endif  // TOVU_PLATFORM_PLIST_H_
