/*
 * Passes single GEDCOM lines to the parsers in gedcom/ and moves the results into the store
 * records, and decodes given names and places of finished records in place. The parsing rules are
 * built from the person as filled so far, so the order in which lines arrive can affect the
 * result. Nothing is kept here between calls.
 */
#include "ksged/import_convert.h"

#include "gedcom/name.h"
#include "gedcom/place.h"

namespace ksged {
namespace {

// The second value tells the parser whether the person already has a title or nickname.
gedcom::NameRules PersonNameRules(bool searchSuffixes, const store::PersonRecord& person) {
  return {searchSuffixes, !person.TitleOrNickname.empty(), store::person_width::kName,
          store::person_width::kSuffix};
}

}  // namespace

void ParseNameLine(std::string_view line, bool searchSuffixes, store::PersonRecord& person) {
  gedcom::PersonalName name = gedcom::ParseNameLine(line, PersonNameRules(searchSuffixes, person));
  person.FirstName = std::move(name.firstName);
  person.Middle1 = std::move(name.middle1);
  person.Middle2 = std::move(name.middle2);
  person.Surname = std::move(name.surname);
  // Title and suffix are replaced only when the line supplies them, so values from an earlier line
  // survive; the four name parts above are overwritten each time.
  if (name.titleOrNickname) person.TitleOrNickname = std::move(*name.titleOrNickname);
  if (name.suffix) person.Suffix = std::move(*name.suffix);
}

void ParseTitleLine(std::string_view line, bool searchSuffixes, store::PersonRecord& person) {
  gedcom::TitleValue title = gedcom::ParseTitleLine(line, PersonNameRules(searchSuffixes, person));
  (title.isSuffix ? person.Suffix : person.TitleOrNickname) = std::move(title.text);
}

void ReplaceImportChars(store::PersonRecord& person) {
  // The surname is not in this list and keeps its underscores.
  for (std::string* name : {&person.FirstName, &person.Middle1, &person.Middle2})
    gedcom::DecodeGivenName(*name);
  for (auto* places : {&person.BirthPlace, &person.DeathPlace, &person.BurialPlace})
    for (std::string& place : *places) gedcom::DecodePlacePart(place);
}

void ReplaceImportChars(store::EventRecord& event) {
  for (std::string& place : event.EventPlace) gedcom::DecodePlacePart(place);
}

void ReplaceImportChars(store::FamilyRecord& family) {
  for (std::string& place : family.MarriagePlace) gedcom::DecodePlacePart(place);
}

}  // namespace ksged
