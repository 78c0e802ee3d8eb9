/* Runs a command once, its standard output dropped, and prints "SECONDS PEAK_KB CPU_SECONDS":
 * the wall time from just before the fork to the child's end, the peak resident memory of the
 * command itself, from wait4's usage of that one child, and the processor time (user and
 * system) it used, which a busy machine inflates less than the wall time. This program is small, so what the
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
  double cpu = (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1e6 + (double)usage.ru_stime.tv_sec +
               (double)usage.ru_stime.tv_usec / 1e6;
  printf("%.4f %ld %.4f\n", took, usage.ru_maxrss, cpu);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
