// S-record lines for tests, with their byte count and checksum worked out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace srectest {

// "S<kind>", the byte count, the bytes of body (hex digits) and the checksum.
std::string Record(char kind, const std::string& body);
// A data record of the kind (1 to 3) at the address holding the bytes.
std::string DataRecord(char kind, uint32_t address, const std::vector<uint8_t>& data);
// Bytes as upper-case hex digits.
std::string Hex(const std::vector<uint8_t>& bytes);
// A firmware image of count bytes in S3 records of rowBytes each, ending with S7.
std::string Image(uint32_t address, size_t count, size_t rowBytes, std::vector<uint8_t>* bytes = nullptr);

} // namespace srectest
