#include "platform/plist.h"

#include <expat.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <optional>
#include <vector>

#include "base/text/number.h"

namespace tovu::platform::plist {
namespace {

struct Frame {
  json::Value value;                // an object or an array being filled
  std::optional<std::string> key;   // a dict's pending key
};

struct Reader {
  std::vector<Frame> stack;
  std::optional<json::Value> top;
  std::string element;  // the open leaf element, empty when none
  std::string text;
  bool in_plist = false;
  bool failed = false;

  void put(json::Value value) {
    if (stack.empty()) {
      if (top) failed = true;
      top = std::move(value);
      return;
    }
    Frame& frame = stack.back();
    if (frame.value.is_object()) {
      if (!frame.key) {
        failed = true;
        return;
      }
      frame.value[*frame.key] = std::move(value);
      frame.key.reset();
    } else {
      frame.value.push_back(std::move(value));
    }
  }

  void start(std::string_view name) {
    if (failed) return;
    if (!element.empty()) {
      failed = true;  // nothing nests inside a leaf
      return;
    }
    if (name == "plist") {
      if (in_plist) failed = true;
      in_plist = true;
    } else if (!in_plist) {
      failed = true;
    } else if (name == "dict") {
      stack.push_back(Frame{json::Value::object(), std::nullopt});
    } else if (name == "array") {
      stack.push_back(Frame{json::Value::array(), std::nullopt});
    } else if (name == "true" || name == "false" || name == "key" || name == "string" ||
               name == "integer" || name == "real" || name == "date" || name == "data") {
      element = std::string(name);
      text.clear();
    } else {
      failed = true;
    }
  }

  void end(std::string_view name) {
    if (failed || name == "plist") return;
    if (name == "dict" || name == "array") {
      if (stack.empty() || stack.back().key) {
        failed = true;
        return;
      }
      json::Value value = std::move(stack.back().value);
      stack.pop_back();
      put(std::move(value));
      return;
    }
    element.clear();
    if (name == "key") {
      if (stack.empty() || !stack.back().value.is_object() || stack.back().key) {
        failed = true;
        return;
      }
      stack.back().key = text;
    } else if (name == "true" || name == "false") {
      put(json::Value(name == "true"));
    } else if (name == "integer") {
      if (auto n = text::parse_integer<std::int64_t>(text)) put(json::Value(*n));
      else failed = true;
    } else if (name == "real") {
      if (auto n = text::parse_f64(text)) put(json::Value(*n));
      else failed = true;
    } else {
      put(json::Value(text));
    }
  }
};

}  // namespace

Result<json::Value> parse(std::string_view bytes) {
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
      XML_ParserCreate("UTF-8"), &XML_ParserFree);
  if (!parser) return fail("Cannot read property list");
  Reader reader;
  XML_SetUserData(parser.get(), &reader);
  XML_SetElementHandler(
      parser.get(),
      [](void* data, const XML_Char* name, const XML_Char**) { static_cast<Reader*>(data)->start(name); },
      [](void* data, const XML_Char* name) { static_cast<Reader*>(data)->end(name); });
  XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* chars, int length) {
    auto* reader = static_cast<Reader*>(data);
    if (!reader->element.empty()) reader->text.append(chars, static_cast<std::size_t>(length));
  });
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), 1) != XML_STATUS_OK ||
      reader.failed || !reader.stack.empty() || !reader.top)
    return fail("Invalid property list");
  return std::move(*reader.top);
}

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace tovu::platform::plist
