#pragma once

#include <sys/types.h>

namespace sorenta {

// The permissions an ordinary new file of the user gets (0666 less the process's umask). Files made
// with mkstemp are private until given these. Read once, without changing the umask, so threads
// that create files meanwhile are not disturbed.
mode_t NewFileMode();

}  // namespace sorenta
