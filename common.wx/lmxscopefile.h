// The XML form of an oscilloscope recording: one "ScopeRoot" element with the
// comment, the sample interval, every channel's presentation and the raw
// sample store word for word. The functions work on an XML tree and know
// nothing about files.
#pragma once

#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxxmlparser.h"

#include <cstdint>
#include <vector>

namespace lmx {

// A file may describe at most this many channels (the control panel's id
// range), and a store of at most this many bytes: the container's limit.
constexpr uint32_t kScopeFileMaxChannels = 20;
constexpr uint64_t kScopeFileMaxStoreBytes = 256u * 1024u * 1024u;
// A file's store holds at most as many records as the program's oscilloscopes
// record; a larger capacity is refused before anything is allocated for it.
constexpr uint32_t kScopeFileMaxRecords = 393216;

// Appends a "ScopeRoot" child to node and fills it; always true.
bool WriteScopeXml(XmlNode node, const ScopeData& data);
// Writes the same "ScopeRoot" element at the writer's position, for files
// whose other content is streamed; always true.
bool WriteScopeXml(XmlWriter& writer, const ScopeData& data);
// Reads the first "ScopeRoot" child of node into data and its raw store.
// False on any failure; the model then still fits its store, but holds
// only part of the file.
bool ReadScopeXml(const XmlNode& node, ScopeData& data);
bool HasScopeRoot(const XmlNode& node);

void WriteChannelInfoList(XmlNode parent, const std::vector<ChannelInfo>& list);
bool ReadChannelInfoList(const XmlNode& parent, std::vector<ChannelInfo>& list);
void WriteChannelInfo(XmlNode parent, const ChannelInfo& info);
bool ReadChannelInfo(const XmlNode& node, ChannelInfo& info);
void WriteScopeRawData(XmlNode parent, const lm::ScopeRawData& rawData);
bool ReadScopeRawData(const XmlNode& parent, lm::ScopeRawData& rawData);

// Attribute readers: a missing or malformed attribute sets failed and gives
// the default.
uint32_t ReadUnsignedAttribute(const XmlNode& node, const wchar_t* name, bool& failed, uint32_t defaultValue);
int ReadPrecisionAttribute(const XmlNode& node, bool& failed, int defaultValue);
// Either decimal separator is read, so that a file saved under one locale
// keeps its interval under another.
double ReadSampleIntervalAttribute(const XmlNode& node, bool& failed, double defaultValue);

} // namespace lmx
