// A network of the test's own, with nothing in it but a loopback interface
// that is up: a fake drive can listen on the drive's fixed port there, and a
// program connecting to it never reaches the host's network.
//
// Only the calling thread moves into it. Threads and programs that this thread
// starts while the object lives stay in it for good (sockets belong to the
// network they were made in); the thread itself returns to the host's network
// when the object goes. Making the network needs CAP_SYS_ADMIN: CI runs as root.
#pragma once

#include <string>

namespace lmtest {

class PrivateNetwork {
public:
    PrivateNetwork();
    ~PrivateNetwork();
    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    // Whether the calling thread is in the private network with loopback up;
    // otherwise Error() says what failed.
    bool IsActive() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }

private:
    int m_hostNetwork = -1;
    bool m_entered = false;
    std::string m_error;
};

} // namespace lmtest
