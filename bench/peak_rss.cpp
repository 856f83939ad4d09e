// winbriv_peak_rss RESULT OUT COMMAND [ARG]...: runs COMMAND with its standard output in OUT and writes
// its peak resident size in KiB to RESULT. A program of its own because a child's peak counts the
// memory of whoever started it until it ran the command: this one is small, a benchmark is not.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: winbriv_peak_rss RESULT OUT COMMAND [ARG]...\n");
        return 2;
    }
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
        execv(argv[3], argv + 3);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 1;
    std::FILE *result = std::fopen(argv[1], "w");
    if (result == nullptr || std::fprintf(result, "%ld\n", usage.ru_maxrss) < 0 || std::fclose(result) != 0)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
