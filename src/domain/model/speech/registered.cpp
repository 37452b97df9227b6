/*
 * Scans the header's fixed array from the front, so a provider added there is accepted here.
 */
#include "domain/model/speech/registered.h"

#include <algorithm>

namespace tovu::domain::model::speech {

bool is_registered(std::string_view id) {
  return std::ranges::find(kBuiltinProviders, id) != kBuiltinProviders.end();
}

}  // namespace tovu::domain::model::speech
