#include "TovuNative/bridge.h"

#include <cstdlib>

extern "C" void tovu_native_free(void* pointer) { std::free(pointer); }
