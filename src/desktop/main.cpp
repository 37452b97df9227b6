/*
 * Passes the arguments, without the program name, to entry along with run.
 */
#include <string>
#include <vector>

#include "desktop/gtk/window.h"
#include "desktop/shell.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tovu::desktop::entry(args, &tovu::desktop::run);
}
