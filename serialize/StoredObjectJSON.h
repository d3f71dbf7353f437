// StoredObjectJSON: an object's stored bytes as JSON, walked by the type tree of its class.
#pragma once

#include "serialize/JSONValue.h"

class BlockStreamReader;
class TypeTree;

// Reads the fields under the tree's root from the stream (which the caller set to the object's range) into a
// JSON object of fields by name: structures as objects, containers as arrays, strings as strings, references
// as {"file": F, "pathID": P}, blobs as arrays of bytes. Reading stops at the first refused count or read past
// the range (the stream reports it); what was read so far is kept.
JSONValue StoredObjectToJSON(const TypeTree& root, BlockStreamReader& stream);
