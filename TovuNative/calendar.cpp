#include "TovuNative/calendar.h"

#include <cstdlib>
#include <cstring>

namespace {

// A malloc'd copy; the fixed texts are small, so only a failed allocation
// could make it null.
char* copy(const char* text) { return ::strdup(text); }

}  // namespace

extern "C" {

char* tovu_calendar_permission(void) { return copy(R"({"status":"restricted"})"); }

void tovu_request_calendar_permission(void) {}

char* tovu_calendar_today_events(void) { return copy("[]"); }

}  // extern "C"
