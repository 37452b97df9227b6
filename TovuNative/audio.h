/* Lowering other audio while the service speaks: tovu_audio_duck lowers the
 * other processes' streams on the default output to a quarter of their
 * volume over 0.15 s and answers an id for tovu_audio_unduck (0: nothing
 * was ducked), which brings them back to their own volumes over 0.35 s.
 * Both return promptly, from any thread. */
#ifndef TOVU_NATIVE_AUDIO_H_
#define TOVU_NATIVE_AUDIO_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint32_t tovu_audio_duck(void);
void tovu_audio_unduck(uint32_t device);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_AUDIO_H_ */
