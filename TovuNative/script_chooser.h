/* The open panel through which the GUI picks the script or program an
 * automation runs. Answers {"path": "<chosen file>"} or {"path": null} when
 * the user cancelled (and at once without a display); null only when the
 * answer cannot be written. Any thread: the panel runs on the main thread
 * and the caller waits. Free the answer with tovu_native_free. */
#ifndef TOVU_NATIVE_SCRIPT_CHOOSER_H_
#define TOVU_NATIVE_SCRIPT_CHOOSER_H_

#ifdef __cplusplus
extern "C" {
#endif

char* tovu_choose_script(void);

#ifdef __cplusplus

}  // extern "C"

#include <functional>
#include <optional>
#include <string>

namespace tovu::native {
// The chosen file, or none when the user cancelled; on the main thread.
using ScriptChosen = std::function<void(std::optional<std::string> path)>;
// Shows the panel and returns; `done` runs once it is answered (at once
// without a display). A request while the panel is open waits for the same
// answer. Main thread.
void choose_script(ScriptChosen done);
// Gives an open panel the texts of the present strings table (main thread).
void retitle_script_chooser();
}  // namespace tovu::native
#endif

#endif /* TOVU_NATIVE_SCRIPT_CHOOSER_H_ */
