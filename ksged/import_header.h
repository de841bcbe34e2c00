// The header display of the GEDCOM import (and preview): what a HEAD or SUBM
// record says about the file, one labelled row each, a page at a time.
#pragma once

namespace ksged {

// Called with CurrentLine on "0 HEAD" or a submitter record line; consumes
// the record's lines and leaves the next level-0 line (or nothing, at the end
// of the file). Sets ProductFile and KsdfFile from the SOUR line.
void ShowHeaderInfo();

}  // namespace ksged
