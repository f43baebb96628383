#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#else
#include <csignal>
#endif

#include "program.h"

int main(int argc, char** argv) {
#if defined(_WIN32)
    // Transcripts are compared byte for byte: no line feed may become a carriage return and one,
    // on the console nor in the host's messages.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#else
    // A closed pipe is a failed write to be told apart, not the end of the session, whose store
    // is still to be saved.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    tallyscope::standin::stdio_output output;
    const int status = tallyscope::standin::program_main(words, output, output.text());
    return output.finish(status);
}
