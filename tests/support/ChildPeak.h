// Peak memory of a piece of work, measured in a child process of its own.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace vxtest {

// Runs Body in a forked child; the child's peak resident size in MiB, or -1 when it did not
// exit normally with status 0 (Body may end it early with a non-zero std::_Exit).
inline double ChildPeakMiB(const std::function<void()>& Body) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    Body();
    std::_Exit(0);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return double(usage.ru_maxrss) / 1024.0;
}

}  // namespace vxtest
