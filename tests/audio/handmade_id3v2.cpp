/*
 * Builds ID3v2.3 tags as byte strings: each frame function makes a body, a shared helper puts the
 * frame header before it, and the finished frames, joined by the caller, go in front of a file's
 * content.
 */
#include "handmade_id3v2.h"

#include <fstream>
#include <iterator>

#include "temp_folder.h"

namespace tallyscope::testing {
namespace {

// Gives four bytes, highest first. With 7 bits a byte the top bit stays clear: 300 becomes 00 00
// 02 2C, as 2 * 128 + 44.
std::string big_endian(std::uint32_t value, int bits_per_byte = 8) {
    std::string bytes;
    for (int shift = 3 * bits_per_byte; shift >= 0; shift -= bits_per_byte) {
        bytes += char((value >> shift) & ((1u << bits_per_byte) - 1));
    }
    return bytes;
}

// The size counts the body alone, without the ten bytes of id, size and flags.
std::string frame(const char* id, const std::string& body) {
    return id + big_endian(std::uint32_t(body.size())) + std::string(2, '\0') + body;
}

}  // namespace

std::string popm_frame(std::uint8_t rating, std::uint32_t counter) {
    // The length 21 takes in the literal's closing zero, which ends the address.
    return frame("POPM",
                 std::string("listener@example.org", 21) + char(rating) + big_endian(counter));
}

std::string pcnt_frame(std::uint32_t count) { return frame("PCNT", big_endian(count)); }

std::string ufid_frame(const std::string& owner, const std::string& identifier) {
    return frame("UFID", owner + std::string(1, '\0') + identifier);
}

void prepend_id3v2(const std::filesystem::path& file, const std::string& frames) {
    std::string content;
    {
        // The inner block closes the reader before the same file is rewritten.
        std::ifstream in(file, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Version 2.3, no flags, the size in seven-bit bytes.
    const std::string header =
        std::string("ID3\x03\x00\x00", 6) + big_endian(std::uint32_t(frames.size()), 7);
    write_file(file, header + frames + content);
}

}  // namespace tallyscope::testing
