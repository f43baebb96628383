// Writes what `cmake --install` puts beside the program that is made from its command tables:
// `make_install_texts manual FILE` the man page, `make_install_texts completion FILE` the bash
// completion.

#include <fstream>
#include <iostream>
#include <string_view>

#include "bash_completion.h"
#include "manual_page.h"

int main(int argc, char** argv) {
    const std::string_view what = argc == 3 ? argv[1] : "";
    if (what != "manual" && what != "completion") {
        std::cerr << "usage: make_install_texts manual|completion FILE\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    if (what == "manual") {
        tallyscope::standin::write_manual_page(out);
    } else {
        tallyscope::standin::write_bash_completion(out);
    }
    out.close();
    if (!out) {
        std::cerr << "make_install_texts: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
