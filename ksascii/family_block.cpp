/*
 * Describes a family record once, as a fixed sequence of lines and fields, and leaves it to the
 * sink what becomes of them. The same walk serves the text block and the table, so a field added
 * or moved here changes both. AppendFamilyBlock runs it on a fresh BlockSink and adds the result
 * to the caller's string.
 */
#include "ksascii/family_block.h"

#include "ksascii/block_lines.h"
#include "ksascii/table_rows.h"

namespace ksascii {

template <class Sink>
void WalkFamilyFields(const store::FamilyRecord& f, Sink& s) {
  constexpr bool R = true;
  s.BeginLine("Family Record #");
  s.Number({.base = "RecordNumber"}, f.RecordNumber);
  s.EndLine();

  s.BeginLine("Spouses");
  s.Number({.base = "HusbandRecord"}, f.HusbandRecord);
  s.Number({.base = "WifeRecord"}, f.WifeRecord);
  s.EndLine();

  s.BeginLine("Marriage info");
  s.Text({.base = "MarriageDate"}, f.MarriageDate, R);
  s.Text({.base = "MarriageDateCode"}, f.MarriageDateCode, R);
  // Field indexes count from 1 and the arrays from 0: MarriagePlace[0] goes out with index 1.
  for (int k = 0; k < 4; ++k)
    s.Text({.base = "MarriagePlace", .index = k + 1}, f.MarriagePlace[k], R);
  for (int k = 0; k < 4; ++k)
    s.Text({.base = "MarriagePlaceCode", .index = k + 1}, f.MarriagePlaceCode[k], R);
  s.EndLine();

  s.BeginLine("Divorce info");
  s.Text({.base = "DivorceDate"}, f.DivorceDate, R);
  s.Text({.base = "DivorceDateCode"}, f.DivorceDateCode, R);
  s.EndLine();

  // All 24 slots, whatever ChildCount says.
  s.BeginLine("Children");
  for (int k = 0; k < store::kMaxChildren; ++k)
    s.Number({.base = "Children", .index = k + 1}, f.Children[k]);
  s.EndLine();

  s.BeginLine("# kids/notes?/del?");
  s.Number({.base = "ChildCount"}, f.ChildCount);
  s.Boolean({.base = "FamilyHasNotes"}, f.FamilyHasNotes != 0);
  s.Boolean({.base = "Deleted"}, f.Deleted != 0);
  s.EndLine();
  s.EndRecord();
}

// The template's body is in this file, so another sink type needs its own line here to link.
template void WalkFamilyFields(const store::FamilyRecord&, BlockSink&);
template void WalkFamilyFields(const store::FamilyRecord&, TableSink&);

void AppendFamilyBlock(const store::FamilyRecord& family, char delimiter, std::string& out) {
  BlockSink sink(delimiter);
  WalkFamilyFields(family, sink);
  out.append(sink.Written());
}

}  // namespace ksascii
