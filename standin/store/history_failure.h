#pragma once
// How the store's room tells what SQLite said: as a history_error with words for the user, so that
// SQLite's error type never leaves the room.

#include <string>

#include "history_database.h"
#include "sqlite_statement.h"

namespace tallyscope::standin {

inline history_error as_history_error(const sqlite_error& failure) {
    if (failure.damaged())
        return history_error(history_error::kind::unusable,
                             std::string("damaged: ") + failure.what());
    return history_error(history_error::kind::failed, failure.what());
}

// What `answer` gives, with SQLite's failures told as history errors.
template <class Answer>
auto answered(Answer answer) {
    try {
        return answer();
    } catch (const sqlite_error& failure) {
        throw as_history_error(failure);
    }
}

}  // namespace tallyscope::standin
