#include "tools/fakedrive/fakeline.h"

// termios2 carries any rate; its header clashes with <termios.h>, hence this file.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace fakedrive {

int LineBaudRate(int fd)
{
    struct termios2 settings {};
    if (fd < 0 || ioctl(fd, TCGETS2, &settings) != 0)
        return 0;
    return static_cast<int>(settings.c_ospeed);
}

} // namespace fakedrive
