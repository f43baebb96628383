#include "history_journal.h"

namespace tallyscope::standin {

// A build without SQLite keeps no listening history.
std::unique_ptr<history_journal> make_history_journal(const std::filesystem::path&,
                                                      const std::string&, host_output&,
                                                      const journal_limits&) {
    return nullptr;
}

}  // namespace tallyscope::standin
