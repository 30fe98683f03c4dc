// The built stand-in drive-support library, loaded fresh from beside the test
// program, with its functions bound by name as the program binds them.
#pragma once

#include "src/family2/axlebridgeapi.h"
#include "tools/axlebridge/axsim.h"

#include "tests/support/loadedlibrary.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace axtest {

// A record buffer with guard bytes behind the 44 the library may write.
using RecordBuffer = std::array<uint8_t, 48>;
constexpr uint8_t kUntouched = 0xCC;
RecordBuffer FreshRecord();
// The 44 record bytes.
std::vector<uint8_t> RecordBytes(const RecordBuffer& buffer);
// 32-bit little-endian word n of a record.
int32_t Word(const RecordBuffer& buffer, int index);

class LibraryTest : public ::testing::Test {
protected:
    LibraryTest();
    void SetUp() override;

    // The exported function of that name; a missing one fails the test.
    template <typename F>
    F* Bound(const char* name) const
    {
        F* function = m_library.Bind<F>(name);
        if (function == nullptr)
            throw std::runtime_error(std::string("not exported: ") + name);
        return function;
    }
    // Port COM3 prepared and communication enabled.
    void StartCommunication();

    lmtest::LoadedLibrary m_library;
};

} // namespace axtest

// Calls a library function through the loaded copy: AX(ReadDriveID)(1, &id).
#define AX(name) Bound<decltype(name)>(#name)
