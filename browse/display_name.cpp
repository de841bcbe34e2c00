/*
 * Builds a person's name for display by looking up one record field for each position of the
 * effective name order, then joining the parts with spaces.
 */
#include "browse/display_name.h"

namespace browse {
namespace {

// Name part `position` (1-4) under the person's name order; empty beyond the
// order's length or for a digit that names no field.
const std::string& NamePart(const store::PersonRecord& person, const std::string& order,
                            size_t position) {
  // Static, so that the reference returned for a missing part stays valid after the call.
  static const std::string kNone;
  if (position > order.size()) return kNone;
  switch (order[position - 1]) {
    case '1':
      return person.FirstName;
    case '2':
      return person.Middle1;
    case '3':
      return person.Middle2;
    case '4':
      return person.Surname;
    default:
      return kNone;
  }
}

}  // namespace

std::string PersonDisplayName(const store::PersonRecord& person) {
  const std::string order = store::EffectiveNameOrder(person);
  std::string name = NamePart(person, order, 1);
  const std::string& second = NamePart(person, order, 2);
  if (!second.empty()) {
    name += " " + second;
    const std::string& third = NamePart(person, order, 3);
    if (!third.empty()) name += " " + third;
  }
  // Added without a test: under "4123" with no Middle2, the name ends in a space before any
  // suffix.
  name += " " + NamePart(person, order, 4);
  if (!person.Suffix.empty()) name += " " + person.Suffix;
  if (name.size() > kDisplayNameMax) name.resize(kDisplayNameMax);
  return name;
}

std::string PersonDisplayNameWithTitle(const store::PersonRecord& person) {
  std::string name = PersonDisplayName(person);
  // Comes after the cut, so the result can be longer than kDisplayNameMax.
  if (!person.TitleOrNickname.empty()) name += " (" + person.TitleOrNickname + ")";
  return name;
}

}  // namespace browse
