// The places of GEDCOM files: a PLAC value split into the four parts of a
// stored place and joined from them, the product's place-code lines, and
// the underscores that the product's own export writes for the commas
// inside a part.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace gedcom {

using PlaceParts = std::array<std::string, 4>;

// The four parts of a PLAC value, each trimmed and cut to `width`: the
// first three end at a comma each, the fourth is the rest (commas and all)
// without its trailing commas.
PlaceParts SplitPlace(std::string_view value, size_t width);
// The four place codes of a product place-code line; a blank code is empty.
PlaceParts ReadPlaceCodes(std::string_view line);

// The four parts as one GEDCOM 5.5.1 place: each without blanks around it,
// joined by ", ", an empty part inside kept as an empty jurisdiction
// ("Boston, , MA"), the empty parts at the end left out.
std::string JoinStandardPlace(const PlaceParts& parts);

// A part's commas written as underscores (in place), so that they do not split it on
// reading; on reading, the underscores become commas again.
void EncodePlacePart(std::string& part);
void DecodePlacePart(std::string& part);

}  // namespace gedcom
