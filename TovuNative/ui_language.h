/* The language of the bridge's own texts and the system's language
 * preference.
 *
 * The bridge's windows write their texts as Chinese keys and show them
 * through a strings table the service sends; an empty table shows Chinese.
 * tovu_ui_set_language takes {"language": ..., "strings": {key: text, ...}}
 * (other members ignored), reads it before returning and applies it later
 * on the main queue; a malformed table is ignored and the old one stays.
 * Its "language" ("en" for English, anything else or none Chinese) chooses
 * the names the application list gives at once. Any thread.
 *
 * tovu_prefers_chinese answers 1 when the first set, non-empty value of
 * LANGUAGE (its first colon-separated entry), LC_ALL, LC_MESSAGES and LANG,
 * cut at "-", "_", "." and "@", starts with the piece "zh" in any case. */
#ifndef TOVU_NATIVE_UI_LANGUAGE_H_
#define TOVU_NATIVE_UI_LANGUAGE_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t tovu_prefers_chinese(void);
void tovu_ui_set_language(const char* json);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_UI_LANGUAGE_H_ */
