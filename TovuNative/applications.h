/* The applications installed for the desktop, as one JSON array: one object
 * per visible desktop entry, {"bundle_id", "name", "aliases", "icon"}, sorted
 * by name (case-insensitive, numbers by value).
 *
 * bundle_id is the entry's desktop-file id without ".desktop"; name is its
 * name in the interface's language (tovu_ui_set_language): in Chinese its
 * Chinese name, else its plain Name; in English its plain Name, else its
 * Chinese name; else the display name. aliases hold every known name once,
 * name first; icon, when one could be made, is a 64 x 64 PNG data URL. The
 * data home's entries come before the system's, and the first entry of an
 * id is the one that counts. A scan is kept for 30 seconds (monotonic
 * time) in its language, so repeated requests answer the same text.
 * Any thread; blocks for the scan. */
#ifndef TOVU_NATIVE_APPLICATIONS_H_
#define TOVU_NATIVE_APPLICATIONS_H_

#ifdef __cplusplus
extern "C" {
#endif

/* A JSON text released with tovu_native_free; null when it cannot be made. */
char* tovu_installed_applications(void);

#ifdef __cplusplus
}

#include <optional>
#include <string>
#include <string_view>

namespace tovu::native {

// The bundle_id of the first installed application, in the list's order,
// whose name equals `app_name` once both are case-folded; none without one.
std::optional<std::string> application_id_for_name(std::string_view app_name);

}  // namespace tovu::native
#endif

#endif /* TOVU_NATIVE_APPLICATIONS_H_ */
