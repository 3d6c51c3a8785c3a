// Console output to standard output and the one-key console read.
#include "sysconsole.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int SysPubPrintf(const char* pFormat, ...) {
    va_list args;
    va_start(args, pFormat);
    const int nResult = SysPubVPrintf(pFormat, args);
    va_end(args);
    return nResult;
}

namespace {

// Where console text goes instead of standard output, when set.
std::string* gpConsoleSink = nullptr;

// Appends the formatted text to the sink; returns its length as vprintf would.
int AppendToSink(const char* pFormat, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int nLen = std::vsnprintf(nullptr, 0, pFormat, copy);
    va_end(copy);
    if (nLen <= 0) return nLen;
    const std::size_t nOld = gpConsoleSink->size();
    gpConsoleSink->resize(nOld + static_cast<std::size_t>(nLen) + 1);
    std::vsnprintf(gpConsoleSink->data() + nOld, static_cast<std::size_t>(nLen) + 1, pFormat, args);
    gpConsoleSink->resize(nOld + static_cast<std::size_t>(nLen));
    return nLen;
}

}  // namespace

int SysPubVPrintf(const char* pFormat, va_list args) {
    return gpConsoleSink != nullptr ? AppendToSink(pFormat, args) : std::vprintf(pFormat, args);
}

std::string* SysPubSetConsoleSink(std::string* pSink) {
    std::string* pOld = gpConsoleSink;
    gpConsoleSink = pSink;
    return pOld;
}

namespace {

// Puts the terminal into single-key mode without echo for its lifetime and
// restores the previous settings afterwards.
class RawTerminal {
public:
    RawTerminal() : mfActive(tcgetattr(STDIN_FILENO, &msSaved) == 0) {
        if (!mfActive) return;
        termios sRaw = msSaved;
        sRaw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        sRaw.c_cc[VMIN] = 1;
        sRaw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &sRaw);
    }
    ~RawTerminal() {
        if (mfActive) tcsetattr(STDIN_FILENO, TCSANOW, &msSaved);
    }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

private:
    termios msSaved{};
    bool mfActive;
};

}  // namespace

int SysPubReadKey() {
    std::fflush(stdout);
    const RawTerminal terminal;
    unsigned char ch = 0;
    ssize_t nRead = 0;
    do {
        nRead = read(STDIN_FILENO, &ch, 1);
    } while (nRead < 0 && errno == EINTR);
    return nRead == 1 ? ch : EOF;
}
