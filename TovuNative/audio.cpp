#include "TovuNative/audio.h"

#include "TovuNative/desktop.h"

extern "C" {

uint32_t tovu_audio_duck(void) {
  try {
    return tovu::native::desktop().duck();
  } catch (...) {
    return 0;
  }
}

void tovu_audio_unduck(uint32_t device) {
  try {
    tovu::native::desktop().unduck(device);
  } catch (...) {
  }
}

}  // extern "C"
