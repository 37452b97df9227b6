// tovu-osascript: the script runner the focus step starts, with osascript's
// arguments ("-e", the script, then the script's arguments). This system has
// no iTerm2 whose sessions a script could select, so every session is one
// that is not found: the answer is the focus script's own error, on
// standard error, with exit status 1.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "-e") != 0) {
    std::fputs("usage: tovu-osascript -e SCRIPT [ARGUMENT ...]\n", stderr);
    return 1;
  }
  std::fputs("Session not found\n", stderr);
  return 1;
}
