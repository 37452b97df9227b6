/* System speech: the system's own voice, synthesised into memory.
 *
 * tovu_system_speech speaks `text` (NUL-terminated UTF-8; ill-formed bytes
 * are read as U+FFFD) with espeak-ng's "en-us" voice when `language` is 1
 * and its Mandarin "cmn" voice otherwise, and writes one WAV file (44-byte
 * header, 16-bit PCM, mono, the synthesiser's own rate) into `out`, which
 * holds `capacity` bytes. The sound starts with the voice: the zero samples
 * the synthesiser puts before it are left out (an utterance that is silence
 * throughout keeps them). Returns the length written, or 0 when nothing was
 * produced: no such voice, no audio, audio that would not fit, or no end of
 * synthesis within 20 seconds. `out` is written only when the answer is
 * positive. Blocks the calling thread; calls run one at a time, since the
 * synthesiser keeps global state. */
#ifndef TOVU_NATIVE_SPEECH_H_
#define TOVU_NATIVE_SPEECH_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t tovu_system_speech(const char* text, int32_t language, uint8_t* out, int32_t capacity);

/* The same synthesis, with each block of samples handed to `block` as it is
 * made (16-bit mono at `rate` samples a second, `count` samples), before
 * the whole WAV is written into `out`. A nonzero answer of `block` stops the
 * synthesis, and the call then returns 0. `block` runs on the calling
 * thread. */
typedef int (*tovu_speech_block)(const int16_t* samples, int32_t count, int32_t rate, void* context);
int32_t tovu_system_speech_blocks(const char* text, int32_t language, uint8_t* out, int32_t capacity,
                                  tovu_speech_block block, void* context);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_SPEECH_H_ */
