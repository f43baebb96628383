#include <iostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "program.h"

int main(int argc, char** argv) {
#if defined(_WIN32)
    // Transcripts are compared byte for byte: no line feed may become a carriage return and one,
    // on the console nor in the host's messages.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    tallyscope::standin::stdio_output output;
    return tallyscope::standin::program_main(words, output, std::cout);
}
