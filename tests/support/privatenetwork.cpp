/*
 * Moves the calling thread into a new network namespace for the lifetime of an object and back
 * again afterwards. The constructor opens the host namespace first, because that descriptor is the
 * destructor's way back. A failing step leaves its text in m_error, and an empty m_error is what
 * counts as active.
 */
#include "tests/support/privatenetwork.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lmtest {

namespace {

std::string Failure(const char* step)
{
    return std::string(step) + ": " + std::strerror(errno);
}

// A new network starts with its loopback interface down.
std::string BringLoopbackUp()
{
    // The socket carries no traffic; it only gives the ioctl calls a descriptor in the new
    // network.
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return Failure("socket");
    ifreq request {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string error;
    if (ioctl(probe, SIOCGIFFLAGS, &request) != 0) {
        error = Failure("reading the loopback flags");
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (ioctl(probe, SIOCSIFFLAGS, &request) != 0)
            error = Failure("bringing loopback up");
    }
    close(probe);
    return error;
}

} // namespace

PrivateNetwork::PrivateNetwork()
{
    m_hostNetwork = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (m_hostNetwork < 0) {
        m_error = Failure("opening the thread's network namespace");
        return;
    }
    if (unshare(CLONE_NEWNET) != 0) {
        m_error = Failure("unshare(CLONE_NEWNET)");
        return;
    }
    // Set before loopback comes up: if that step fails, the thread has still moved and must be
    // taken back.
    m_entered = true;
    m_error = BringLoopbackUp();
}

PrivateNetwork::~PrivateNetwork()
{
    if (m_entered)
        setns(m_hostNetwork, CLONE_NEWNET);
    if (m_hostNetwork >= 0)
        close(m_hostNetwork);
}

} // namespace lmtest
