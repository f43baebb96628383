#include <iostream>
#include <string>
#include <vector>

#include "program.h"

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    tallyscope::standin::stdio_output output;
    return tallyscope::standin::program_main(words, output, std::cout);
}
