#pragma once
// `standin shell`: a host session typed line by line in real time. The lines are the commands of
// session scripts, with line editing, history (kept between sessions) and Tab completion; the
// module's clock ticks every real second and a playing track moves on in real time, also while
// the user types. A confirmation box is asked in the terminal. `help` lists the commands; `quit`,
// the end of the input (Ctrl-D), a hang-up and SIGTERM end the session and save the store. At a
// terminal Ctrl-C drops the line being typed, stops a wait and answers No to a question; fed from
// a file or a pipe, it ends the session as SIGTERM does.

#include "host.h"
#include "host_output.h"

namespace tallyscope::standin {

// Runs the shell with a host made of `options`. Returns 0, or 1 when the module could not be
// loaded, the store could not be saved or the module broke the contract; a command that fails is
// reported and the shell goes on. Fed from a file or a pipe, it names the line of each error as
// `run` does and returns as `run` would: 2 when a line could not be read, else 1 when a command
// failed. In a build without line editing (Windows, or no libedit) it
// says so and returns 1.
int run_shell(const host_options& options, host_output& output);

}  // namespace tallyscope::standin
