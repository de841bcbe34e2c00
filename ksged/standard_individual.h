// The INDI record of one person in a standard GEDCOM 5.5.1 export: the name
// with its parts, sex and reference number, the life events, the two events
// of the database's own kinds, every supplementary record the options ask
// for in standard tags, notes, source citation and family links.
#pragma once

#include <string>
#include <string_view>

#include "ksged/standard_context.h"
#include "store/person_record.h"

namespace ksged {

// The tag of an individual event of GEDCOM 5.5.1 for a database's event
// kind tag ("BAPT", the product's own, is "BAPM"); empty when the tag is not
// one, and the event is then written as EVEN with a TYPE.
std::string StandardIndividualEventTag(std::string_view tag);

// Writes the INDI record of `person`. A missing note file clears flag 0 of
// the person in PERSON.DAT, as the dialect writer does.
void WriteStandardIndividual(StandardContext& context, store::PersonRecord& person);

}  // namespace ksged
