#pragma once
// Every check that a fuzz target runs; each takes one input and gives what rule it broke, or
// nothing.

#include "audio_file_check.h"
#include "history_look_check.h"
#include "listen_read_check.h"
#include "number_check.h"
#include "restore_check.h"
#include "script_check.h"
#include "shell_line_check.h"
#include "title_format_check.h"
