#pragma once
// The files of the build that the benchmarks run, as CMake names them; empty where the build has
// none (the benchmark that needs one then says so).

#ifndef TALLYSCOPE_STANDIN_PROGRAM
#define TALLYSCOPE_STANDIN_PROGRAM ""
#endif
#ifndef TALLYSCOPE_MODULE_FILE
#define TALLYSCOPE_MODULE_FILE ""
#endif
#ifndef TALLYSCOPE_TAGLIB_LOOP
#define TALLYSCOPE_TAGLIB_LOOP ""
#endif
#ifndef TALLYSCOPE_HISTORY_READ
#define TALLYSCOPE_HISTORY_READ ""
#endif
#ifndef TALLYSCOPE_FOLLOW_COST
#define TALLYSCOPE_FOLLOW_COST ""
#endif
#ifndef TALLYSCOPE_TEST_PLAYER
#define TALLYSCOPE_TEST_PLAYER ""
#endif

namespace tallyscope::bench {

inline constexpr const char* built_standin = TALLYSCOPE_STANDIN_PROGRAM;
inline constexpr const char* built_module = TALLYSCOPE_MODULE_FILE;
inline constexpr const char* taglib_loop = TALLYSCOPE_TAGLIB_LOOP;
inline constexpr const char* history_read = TALLYSCOPE_HISTORY_READ;
inline constexpr const char* follow_cost = TALLYSCOPE_FOLLOW_COST;
inline constexpr const char* test_player = TALLYSCOPE_TEST_PLAYER;

}  // namespace tallyscope::bench
