// Runs one command and writes its wall time and peak resident memory to a file:
//   tavrin-bench-measure RESULT COMMAND [ARGUMENT]...
// RESULT gets "SECONDS PEAK_BYTES"; the exit status is the command's.
// A small process of its own, because a child's peak includes the memory of
// whatever process it was forked from, and a script interpreter is large.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tavrin-bench-measure RESULT COMMAND [ARGUMENT]...\n");
    return 2;
  }
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child < 0) {
    std::perror("tavrin-bench-measure: fork");
    return 2;
  }
  if (child == 0) {
    execv(argv[2], argv + 2);
    std::perror("tavrin-bench-measure: exec");
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::perror("tavrin-bench-measure: wait");
    return 2;
  }
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double seconds =
      static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
  std::FILE* result = std::fopen(argv[1], "w");
  if (result == nullptr || std::fprintf(result, "%.9f %ld\n", seconds, usage.ru_maxrss * 1024L) < 0 ||
      std::fclose(result) != 0) {
    std::perror("tavrin-bench-measure: result");
    return 2;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
