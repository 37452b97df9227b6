#include "TovuNative/signing.h"

#include <cstring>
#include <string>

#include "base/json/value.h"
#include "base/json/write.h"
#include "platform/package/seal.h"

extern "C" char* tovu_code_signing_info(const char* bundle_path) {
  try {
    std::string text = R"({"error":"signing_metadata_unavailable"})";
    if (bundle_path != nullptr) {
      if (auto seal = tovu::platform::package::read_seal(bundle_path)) {
        tovu::json::Value info = tovu::json::Value::object();
        info["code_hash"] = seal->code_hash;
        info["team_id"] = seal->team_id ? tovu::json::Value(*seal->team_id) : tovu::json::Value(nullptr);
        text = tovu::json::write_compact(info);
      }
    }
    return ::strdup(text.c_str());
  } catch (...) {
    return nullptr;
  }
}
