// A library with one global counter, so that tests can tell loaded copies apart.

namespace {
int g_counter = 0;
} // namespace

extern "C" __attribute__((visibility("default"))) int LmTestLibNext()
{
    return ++g_counter;
}
