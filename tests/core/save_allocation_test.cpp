// A save after the first reuses its scratch buffer and allocates nothing: the host may save often.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "records.h"
#include "store.h"

namespace {
std::size_t allocations = 0;
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Not inlined: where GCC sees free() take a pointer of operator new it warns of a mismatch that is
// none here (the functions are replaced together).
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tallyscope::testing {
namespace {

TEST(save, a_second_save_makes_no_heap_allocation) {
    store tallies;
    tallies.cfg_version_history = std::string(1000, 'v');
    config_io io(tallies);
    memory_writer writer;
    writer.content.reserve(8192);
    abort_callback_dummy abort;
    const std::size_t at_start = allocations;
    io.save(writer, abort);
    EXPECT_GT(allocations, at_start)
        << "the first save sizes its buffer (and proves the count works)";
    writer.content.clear();

    const std::size_t before = allocations;
    io.save(writer, abort);
    EXPECT_EQ(allocations, before);
    EXPECT_EQ(writer.content.size(), 2773u + 1000u);
}

}  // namespace
}  // namespace tallyscope::testing
