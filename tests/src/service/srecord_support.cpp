/*
 * Builds S-record text for tests: the outer helpers turn addresses and data into hex digits and
 * pass them down to Record, which alone works out the byte count and checksum. An image is a
 * header record, data records row by row and a closing record, each on its own line.
 */
#include "tests/src/service/srecord_support.h"

#include <cstdio>

namespace srectest {

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char digits[3];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

std::string Record(char kind, const std::string& body)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < body.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(body.substr(i, 2), nullptr, 16)));
    // The count covers the body and the checksum byte but not itself, and has to fit one byte:
    // body 0000 gives count 3, sum 3 and checksum FC.
    const auto count = static_cast<uint8_t>(bytes.size() + 1);
    unsigned sum = count;
    for (uint8_t byte : bytes)
        sum += byte;
    return std::string("S") + kind + Hex({count}) + body + Hex({static_cast<uint8_t>(~sum)});
}

std::string DataRecord(char kind, uint32_t address, const std::vector<uint8_t>& data)
{
    // Kinds 1, 2 and 3 have two, three and four address bytes, written high byte first.
    const int addressBytes = kind - '0' + 1;
    std::vector<uint8_t> addressField;
    for (int i = addressBytes - 1; i >= 0; --i)
        addressField.push_back(static_cast<uint8_t>(address >> (8 * i)));
    return Record(kind, Hex(addressField) + Hex(data));
}

std::string Image(uint32_t address, size_t count, size_t rowBytes, std::vector<uint8_t>* bytes)
{
    std::string text = Record('0', "000048445200") + "\n";
    std::vector<uint8_t> all;
    for (size_t offset = 0; offset < count; offset += rowBytes) {
        std::vector<uint8_t> row;
        for (size_t i = offset; i < offset + rowBytes && i < count; ++i)
            row.push_back(static_cast<uint8_t>(i * 7 + 3));
        all.insert(all.end(), row.begin(), row.end());
        text += DataRecord('3', address + static_cast<uint32_t>(offset), row) + "\n";
    }
    text += Record('7', "00000000") + "\n";
    if (bytes != nullptr)
        *bytes = all;
    return text;
}

} // namespace srectest
