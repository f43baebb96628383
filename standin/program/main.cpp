#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string_view>

#include "text_conversions.h"
#else
#include <csignal>
#endif

#include "program.h"

namespace {

int run(const std::vector<std::string>& words) {
    tallyscope::standin::stdio_output output;
    const int status = tallyscope::standin::program_main(words, output, output.text());
    return output.finish(status);
}

}  // namespace

#if defined(_WIN32)

// The command line as the system keeps it, in UTF-16 (a narrow argv holds only what the ANSI code
// page can), and as UTF-8 from here on.
int wmain(int argc, wchar_t** argv) {
    // Transcripts are compared byte for byte: no line feed may become a carriage return and one,
    // on the console nor in the host's messages.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i)
        words.push_back(tallyscope::standin::utf16_to_utf8(
            std::u16string_view(reinterpret_cast<const char16_t*>(argv[i]))));
    return run(words);
}

#else

int main(int argc, char** argv) {
    // A closed pipe is a failed write to be told apart, not the end of the session, whose store
    // is still to be saved.
    std::signal(SIGPIPE, SIG_IGN);
    return run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}

#endif
