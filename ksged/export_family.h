// The FAM record of one family: spouses, children, marriage, divorce and the
// family's note file.
#pragma once

namespace ksged {

// The FAM record of CurrentFamily; its marriage places are changed in place.
void WriteFamily();

}  // namespace ksged
