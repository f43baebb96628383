#pragma once
// A track defined from an audio file that a script or command names.

#include <string>

namespace tallyscope::standin {

class host_session;
class track;

// The track of the file `word`, read now and kept by the host under that name; command_failed
// ("cannot read WORD: why") when it gives none.
track& define_file_track(host_session& session_host, const std::string& word);

}  // namespace tallyscope::standin
