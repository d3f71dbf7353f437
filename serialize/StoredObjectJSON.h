// StoredObjectJSON: an object's stored bytes as JSON, walked by the type tree of its class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serialize/JSONValue.h"
#include "serialize/TypeTree.h"

class BlockStreamReader;
class JSONReferenceResolver;

// Reads the fields under the tree's root from the stream (which the caller set to the object's range) into a
// JSON object of fields by name: structures as objects, containers as arrays, strings as strings, references
// as {"file": F, "pathID": P}, blobs as arrays of bytes. Reading stops at the first refused count or read past
// the range (the stream reports it); what was read so far is kept.
JSONValue StoredObjectToJSON(const TypeTree& root, BlockStreamReader& stream);

// The reverse for a run of sibling fields [first, end): their values from the JSON object of fields by name, as
// the in-memory stream writer lays them out (little-endian, aligned to 4 where the tree says, counted from the
// first byte, a reference as its instance ID then 0). A field the JSON leaves out is written as zero: 0, false,
// count 0, empty text, null reference. Members that name none of the fields are the caller's to report. False with
// the first fault and its path ("m_Stats.m_Speed: expected a number").
bool StoredFieldsFromJSON(TypeTree::Children::const_iterator first, TypeTree::Children::const_iterator end,
                          const JSONValue& fields, JSONReferenceResolver* resolver, std::vector<uint8_t>& outBytes,
                          std::string& outError);
