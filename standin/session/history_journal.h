#pragma once
// The host's record of what it played: each track that stops becomes a row of the profile's
// listening history, stamped with host time (the virtual clock in virtual time, so that a session
// records the same rows on every run). A history that cannot be used is kept aside and a new one
// started; a row that cannot be written is lost with a message, never the history.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "host_output.h"
#include "play_journal.h"

namespace tallyscope::standin {

// When the journal's writer commits, and how many rows wait for it at most: what it holds stays
// bounded however fast the plays come.
struct journal_limits {
    // How long a finished play waits at most for others to share its commit.
    std::chrono::steady_clock::duration commit_delay = std::chrono::seconds(1);
    // How many plays wait at most before the player waits for their commit.
    std::size_t full_queue = 4096;
    // How many rows wait before the writer adds them to its transaction.
    std::size_t group_rows = 128;
    // How many rows a transaction holds at most. They are kept until it commits, to be written
    // again into a new history where this one turns out unusable, and a play of short files brings
    // tens of thousands a second: a transaction ended by its second alone held them all.
    std::size_t transaction_rows = 4096;
};

class history_journal : public play_journal {
  public:
    virtual ~history_journal() = default;
    // Opens the history, once, at the first play that stops, so that a session that plays
    // nothing makes none; a history that cannot be used is dealt with and said so here.
    virtual void open() = 0;
    // Waits until every play so far is written (or lost), and says what went wrong.
    virtual void flush() = 0;
    // Whether a row was lost or the history could not be used; flush first.
    virtual bool failed() const = 0;
};

// The journal of the profile folder `profile` for plays of the program's command
// `program_command`, telling `output` what went wrong; nothing in a build without SQLite.
std::unique_ptr<history_journal> make_history_journal(const std::filesystem::path& profile,
                                                      const std::string& program_command,
                                                      host_output& output,
                                                      const journal_limits& limits = {});

}  // namespace tallyscope::standin
