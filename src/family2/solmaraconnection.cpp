#include "src/family2/solmaraconnection.h"

namespace Solmara {

int Connection::Open()
{
    return m_connected ? 0 : kResultNoLibrary;
}

int Connection::Connect()
{
    return Open();
}

int Connection::Close()
{
    m_connected = false;
    return 0;
}

bool Connection::IsLibraryLoaded()
{
    return false;
}

std::vector<wxString> Connection::GetPortsInUse()
{
    return {};
}

std::vector<unsigned> Connection::GetAddressesInUse(const wxString&)
{
    return {};
}

} // namespace Solmara
