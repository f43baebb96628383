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
    // The console is compared byte for byte: no line feed may become a carriage return and one.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    tallyscope::standin::stdio_output output;
    return tallyscope::standin::program_main(words, output, std::cout);
}
