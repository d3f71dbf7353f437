// Transfer: the one include for code that writes a class's Transfer operation: every visitor kind and the traits.
#pragma once

#include "serialize/ByteStreamReader.h"
#include "serialize/ByteStreamWriter.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/ReferenceRemapVisitor.h"
#include "serialize/SerializeObject.h"
#include "serialize/SerializeTraits.h"
#include "serialize/TransferFlags.h"
#include "serialize/TypeTreeBuilder.h"
