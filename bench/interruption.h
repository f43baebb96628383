#pragma once
// A run that ends before its time (Ctrl-C, SIGTERM, a closed terminal, SIGKILL, a crash) leaves
// nothing behind. A watcher process, started first, outlives the run: once the run has ended, by
// whatever means, it ends the programs the run had running (each started in a process group of
// its own) and removes the scratch folders the run had not removed itself. The run itself ends as
// it would have without it, with the same status.

#include <sys/types.h>

#include <filesystem>

namespace tallyscope::bench {

// Starts the watcher; called first in main, while only the main thread runs.
void watch_over_the_run();

// What the watcher ends or removes, from when it is added until it is dropped.
void add_left_folder(const std::filesystem::path& folder);
void drop_left_folder(const std::filesystem::path& folder);
// A program started in a process group of its own, the group named by the program's id.
void add_left_group(pid_t group);
void drop_left_group(pid_t group);

}  // namespace tallyscope::bench
