// Helpers for the tests that build records in an open database and read
// text files back: a supplementary record appended for its owner, and a
// file's text split at CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/file_set.h"
#include "store/flag_set.h"

namespace test_support {

// A file's text split at CR LF; a lone CR or LF shows as part of a line.
inline std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Appends a supplementary record of `owner` to its file (numbered after the
// file's count) and, with setFlag, sets the owner's flag for the kind.
template <class Record>
void AddSupplementaryRecord(store::SupplementaryKind kind, uint16_t owner, Record record,
                            bool setFlag = true) {
  const store::StoreFile file = store::FileOf(kind);
  store::StoreFileGuard guard(file);
  const auto n = static_cast<uint16_t>(store::Count(file) + 1);
  record.RecordNumber = n;
  record.OwnerRecord = owner;
  store::WriteRecord(file, n, record);
  if (!setFlag) return;
  store::PersonRecord p = store::ReadPerson(owner);
  store::SetFlag(p.PersonFlags, store::FlagBitOf(kind), true);
  store::WritePerson(p);
}

}  // namespace test_support
