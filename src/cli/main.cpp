/*
 * Passes the arguments, without the program name, to the command-line entry point and returns its
 * exit status.
 */
#include <string>
#include <vector>

#include "cli/run.h"

int main(int argc, char** argv) {
  // With an argc of 0 there is no name to skip, and the range stays empty.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tovu::cli::entry(args);
}
