// The fake drive's view of its pseudo-terminal line settings.
#pragma once

namespace fakedrive {

// The output rate in baud set on a serial line, also rates outside the classic
// table; 0 when it cannot be read.
int LineBaudRate(int fd);

} // namespace fakedrive
