// What the writers of a standard GEDCOM 5.5.1 export share during one run:
// the lines, the export options, the database's event kinds, the links of
// the exported records and the source records cited so far.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/database_settings.h"
#include "ksged/export_options.h"
#include "ksged/standard_lines.h"
#include "ksged/standard_links.h"

namespace ksged {

// The SOUR records of the file: one per distinct source text the exported
// persons cite, "@S1@", "@S2@", ... in the order of first citation.
class StandardSources {
 public:
  // The identifier of the record for `text`, made on its first citation.
  const std::string& Cite(const std::string& text);
  // The texts with their identifiers, in order.
  const std::vector<std::pair<std::string, std::string>>& Records() const { return records_; }

 private:
  std::unordered_map<std::string, size_t> byText_;
  std::vector<std::pair<std::string, std::string>> records_;  // (xref, text)
};

struct StandardContext {
  StandardLines& lines;
  const ExportOptions& options;
  const config::DatabaseSettings& settings;
  const StandardLinks& links;
  StandardSources& sources;
};

}  // namespace ksged
