/* Runs a command once, its standard output dropped, and prints "SECONDS PEAK_KB": the wall
 * time from just before the fork to the child's end, and the peak resident memory of the
 * command itself, from wait4's usage of that one child. This program is small, so what the
 * child holds before exec (counted by the kernel in the same peak) is under a megabyte, and
 * a 3 MB tool shows as 3 MB. Exits with the command's status, 128 + the signal when killed,
 * 127 when it could not be started.
 *   run_timed COMMAND [ARGS...]
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_s(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: run_timed COMMAND [ARGS...]\n");
    return 2;
  }
  double start = now_s();
  pid_t child = fork();
  if (child < 0) {
    perror("run_timed: fork");
    return 127;
  }
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) < 0) {
    perror("run_timed: wait4");
    return 127;
  }
  double took = now_s() - start;
  printf("%.4f %ld\n", took, usage.ru_maxrss);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
