// Signals turned into bytes on a pipe, so that a poll loop can serve them
// as ordinary input: each delivery of a watched signal writes its number
// to the pipe (the handler only writes, which is safe in a signal handler).
// One pipe per process; watching more signals later adds them to it.
#ifndef TOVU_BASE_SIGNAL_PIPE_H_
#define TOVU_BASE_SIGNAL_PIPE_H_

#include <initializer_list>

namespace tovu::signal_pipe {

// Installs the handler for the signals (with `flags` added to SA_RESTART)
// and answers the pipe's non-blocking reading end, or -1 when no pipe can
// be made (the signals then keep their disposition).
int watch(std::initializer_list<int> signals, int flags = 0);

// Reads and drops what the pipe holds now.
void drain(int fd);

}  // namespace tovu::signal_pipe

#endif  // TOVU_BASE_SIGNAL_PIPE_H_
