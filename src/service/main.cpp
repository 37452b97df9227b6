/*
 * Returns the result of entry for the collected arguments as the exit status.
 */
#include "service/entry.h"

int main(int argc, char** argv) {
  const auto args = tovu::main::collect_args(argc, argv);
  return tovu::main::entry(args);
}
