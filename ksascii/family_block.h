// The family block: the family record alone as six labelled lines and an
// empty line; the spouses and children appear as person record numbers.
#pragma once

#include <string>

#include "ksascii/record_fields.h"
#include "store/family_record.h"

namespace ksascii {

// Hands the block's lines and fields to the sink, in order. Every text
// field of the record is one whose delimiters the block format replaces.
// The walk is made for a BlockSink and a TableSink.
template <class Sink>
void WalkFamilyFields(const store::FamilyRecord& family, Sink& sink);
// The block of the family, appended to `out` with `delimiter`.
void AppendFamilyBlock(const store::FamilyRecord& family, char delimiter, std::string& out);

}  // namespace ksascii
