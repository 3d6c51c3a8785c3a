// The process entry: one run of the command line; its status is the exit
// status.
#include <csignal>
#include <cstddef>
#include <span>

#include "drvrun.h"

int main(int argc, char* argv[]) {
    // Past a file-size limit a write fails like one on a full disk and is
    // reported, rather than the process being killed mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
    return DrvRunCommandLine(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
}
