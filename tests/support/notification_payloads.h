// Notification payloads for the notification tests: keyed archives and
// plain dictionaries written with libplist's writer (binary or XML), and
// binary property lists written byte by byte, for shapes a writer never
// makes (objects shared by many references, cycles).
//
//   auto bytes = testing::keyed_archive({{"titl", "Hello"}, {"body", "World"}});
//   auto plain = testing::plain_payload({{"title", "A"}}, testing::PlistForm::xml);
//   auto chain = testing::binary_plist(testing::reference_chain(256, 24));
#ifndef TOVU_TESTS_SUPPORT_NOTIFICATION_PAYLOADS_H_
#define TOVU_TESTS_SUPPORT_NOTIFICATION_PAYLOADS_H_

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tovu::testing {

enum class PlistForm { binary, xml };

using PayloadFields = std::vector<std::pair<std::string, std::string>>;

// Writes the tree and frees it.
inline std::vector<std::uint8_t> plist_bytes(plist_t root, PlistForm form = PlistForm::binary) {
  char* out = nullptr;
  std::uint32_t length = 0;
  if (form == PlistForm::binary) {
    plist_to_bin(root, &out, &length);
  } else {
    plist_to_xml(root, &out, &length);
  }
  std::vector<std::uint8_t> bytes(out, out + length);
  std::free(out);
  plist_free(root);
  return bytes;
}

// An archived dictionary as the notification centre stores it: the root
// holds NS.keys and NS.objects referring to the texts in $objects.
inline std::vector<std::uint8_t> keyed_archive(const PayloadFields& fields, PlistForm form = PlistForm::binary) {
  plist_t objects = plist_new_array();
  plist_array_append_item(objects, plist_new_string("$null"));
  plist_t root = plist_new_dict();
  plist_array_append_item(objects, root);
  plist_t keys = plist_new_array();
  plist_t values = plist_new_array();
  std::uint64_t next = 2;
  for (const auto& [key, value] : fields) {
    plist_array_append_item(objects, plist_new_string(key.c_str()));
    plist_array_append_item(keys, plist_new_uid(next++));
    plist_array_append_item(objects, plist_new_string(value.c_str()));
    plist_array_append_item(values, plist_new_uid(next++));
  }
  plist_t type = plist_new_dict();
  plist_dict_set_item(type, "$classname", plist_new_string("NSDictionary"));
  plist_array_append_item(objects, type);
  plist_dict_set_item(root, "NS.keys", keys);
  plist_dict_set_item(root, "NS.objects", values);
  plist_dict_set_item(root, "$class", plist_new_uid(next));
  plist_t top = plist_new_dict();
  plist_dict_set_item(top, "root", plist_new_uid(1));
  plist_t archive = plist_new_dict();
  plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
  plist_dict_set_item(archive, "$version", plist_new_uint(100000));
  plist_dict_set_item(archive, "$top", top);
  plist_dict_set_item(archive, "$objects", objects);
  return plist_bytes(archive, form);
}

// A dictionary of texts, not archived.
inline std::vector<std::uint8_t> plain_payload(const PayloadFields& fields, PlistForm form = PlistForm::binary) {
  plist_t root = plist_new_dict();
  for (const auto& [key, value] : fields) plist_dict_set_item(root, key.c_str(), plist_new_string(value.c_str()));
  return plist_bytes(root, form);
}

// One object of a hand-written binary property list: an ASCII or UTF-16
// text (under 15 units), an array of references to other objects by index,
// or a dictionary of key and value references.
struct BinaryDictionary {
  std::vector<std::uint16_t> keys, values;
};
using BinaryObject = std::variant<std::string, std::u16string, std::vector<std::uint16_t>, BinaryDictionary>;

// Objects 0 .. levels-1 are arrays of `fanout` references to the next
// object; the last object is a text. Expanded, object 0 holds fanout^levels
// texts.
inline std::vector<BinaryObject> reference_chain(std::uint16_t fanout, std::uint16_t levels) {
  std::vector<BinaryObject> objects;
  for (std::uint16_t level = 0; level < levels; ++level) {
    objects.emplace_back(std::vector<std::uint16_t>(fanout, static_cast<std::uint16_t>(level + 1)));
  }
  objects.emplace_back(std::string("leaf"));
  return objects;
}

// The binary form with object 0 at the top: two-byte references, four-byte
// offsets.
inline std::vector<std::uint8_t> binary_plist(const std::vector<BinaryObject>& objects) {
  std::vector<std::uint8_t> out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  auto put = [&](std::uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  std::vector<std::uint32_t> offsets;
  for (const BinaryObject& object : objects) {
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    if (const auto* text = std::get_if<std::string>(&object)) {
      out.push_back(static_cast<std::uint8_t>(0x50 | text->size()));  // shorter than 15 bytes
      out.insert(out.end(), text->begin(), text->end());
      continue;
    }
    if (const auto* units = std::get_if<std::u16string>(&object)) {
      out.push_back(static_cast<std::uint8_t>(0x60 | units->size()));
      for (char16_t unit : *units) put(unit, 2);
      continue;
    }
    if (const auto* dictionary = std::get_if<BinaryDictionary>(&object)) {
      out.push_back(static_cast<std::uint8_t>(0xD0 | dictionary->keys.size()));  // under 15 pairs
      for (std::uint16_t ref : dictionary->keys) put(ref, 2);
      for (std::uint16_t ref : dictionary->values) put(ref, 2);
      continue;
    }
    const auto& refs = std::get<std::vector<std::uint16_t>>(object);
    if (refs.size() < 15) {
      out.push_back(static_cast<std::uint8_t>(0xA0 | refs.size()));
    } else {
      out.push_back(0xAF);
      out.push_back(0x11);
      put(refs.size(), 2);
    }
    for (std::uint16_t ref : refs) put(ref, 2);
  }
  const std::uint64_t table = out.size();
  for (std::uint32_t offset : offsets) put(offset, 4);
  for (int i = 0; i < 6; ++i) out.push_back(0);
  out.push_back(4);  // offset width
  out.push_back(2);  // reference width
  put(objects.size(), 8);
  put(0, 8);
  put(table, 8);
  return out;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_NOTIFICATION_PAYLOADS_H_
