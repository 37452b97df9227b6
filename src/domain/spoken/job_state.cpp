/*
 * Plain comparisons without state: an unlisted or differently cased kind counts as having an
 * output language, an unlisted status as not final.
 */
#include "domain/spoken/job_state.h"

namespace tovu::domain::spoken {

bool has_output_language(std::string_view kind, std::string_view output_language) {
  if (kind == "caption_test" || kind == "reminder" || kind == "speak") return !output_language.empty();
  return true;
}

bool is_final_state(std::string_view status) {
  return status == "skipped" || status == "expired" || status == "completed" || status == "cancelled";
}

}  // namespace tovu::domain::spoken
