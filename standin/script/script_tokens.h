#pragma once
// A session script line cut into words. Words are separated by spaces or tabs; a `#` outside
// quotes starts a comment that runs to the end of the line; double quotes hold spaces and `#`
// within a word ("two words", name="two words"), and inside them \" stands for a quote and \\ for
// a backslash. A line that holds a NUL byte is not understood.

#include <string>
#include <string_view>
#include <vector>

namespace tallyscope::standin {

struct tokenized_line {
    std::vector<std::string> words;
    // Empty, or what is wrong with the line.
    std::string error;
};

tokenized_line tokenize_line(std::string_view line);

}  // namespace tallyscope::standin
