/*
 * Converts places between one comma-separated value and four stored parts, and reads one-character
 * place codes from fixed columns of their own line.
 */
#include "gedcom/place.h"

#include <algorithm>

#include "text/text_utils.h"

namespace gedcom {
namespace {

constexpr std::string_view kPlaceCodePrefix = "2 DATA KINSTEAD PLACE CODES: ";

}  // namespace

PlaceParts SplitPlace(std::string_view value, size_t width) {
  // The value with a comma after it: the first three parts end at a comma
  // each, the fourth is the rest without its trailing commas.
  const std::string withComma = std::string(value) + ",";
  std::string_view rest = withComma;
  std::array<std::string_view, 4> views;
  for (size_t k = 0; k < 3; ++k) {
    const size_t comma = rest.find(',');
    // A missing comma leaves this view empty: "Boston, MA" gives "Boston", "MA" and two empty
    // parts.
    if (comma == std::string_view::npos) continue;
    views[k] = rest.substr(0, comma);
    rest.remove_prefix(comma + 1);
  }
  while (!rest.empty() && rest.back() == ',') rest.remove_suffix(1);
  views[3] = rest;
  PlaceParts parts;
  for (size_t k = 0; k < parts.size(); ++k) {
    const std::string_view part = text::TrimmedView(views[k], 'B');
    parts[k] = part.substr(0, std::min(width, part.size()));
  }
  return parts;
}

PlaceParts ReadPlaceCodes(std::string_view line) {
  // Only the prefix's length is used here, so the caller has to know the kind of line already; the
  // codes are the four characters right after it.
  const size_t p = kPlaceCodePrefix.size();
  PlaceParts codes;
  for (size_t k = 0; k < codes.size(); ++k) {
    const char c = p + k < line.size() ? line[p + k] : ' ';  // blank beyond the line
    if (c != ' ') codes[k] = std::string(1, c);
  }
  return codes;
}

std::string JoinStandardPlace(const PlaceParts& parts) {
  size_t used = parts.size();
  while (used > 0 && text::TrimmedView(parts[used - 1], 'B').empty()) --used;
  std::string place;
  for (size_t k = 0; k < used; ++k) {
    if (k > 0) place += ", ";
    place += text::TrimmedView(parts[k], 'B');
  }
  return place;
}

void EncodePlacePart(std::string& part) {
  std::replace(part.begin(), part.end(), ',', '_');
}

// Belongs after SplitPlace: a comma restored before the split would divide the part it stands in.
void DecodePlacePart(std::string& part) {
  std::replace(part.begin(), part.end(), '_', ',');
}

}  // namespace gedcom
