// The spouse, sibling and children lists of the person selection screen,
// from which the user jumps to a relative, and the edits of the spouse and
// sibling lists: moving a spouse to another place in the person's list,
// unlinking a partner from a family and removing a child from its family.
// Every edit is written to PERSON.DAT and FAMILY.DAT at once and leaves each
// link it touches on both sides or on neither: a spouse entry and the
// family's husband or wife, a child slot and the child's parents and
// ParentFamily; SpouseCount and ChildCount count what the slots hold.
#pragma once

#include <array>
#include <cstdint>

#include "store/family_record.h"
#include "store/person_record.h"

namespace browse {

// What a picker works on: the person on the screen (CurrentPerson, changed
// by the edits as its record is) and the person the user picked.
struct PickerContext {
  explicit PickerContext(store::PersonRecord& person)
      : current(person), pickedRecord(person.RecordNumber) {}
  store::PersonRecord& current;
  uint16_t pickedRecord;
};

// The spouse list (S, Alt-S). True when a spouse other than the person was
// picked (pickedRecord); with no spouse slot a framed error says so.
bool PickSpouse(PickerContext& context);
// The children of the person's parent family (I, Alt-I). True when a child
// other than the person was picked.
bool PickSibling(PickerContext& context);
// The children of all the person's families, through KIDS.NDX and the
// children search window (K, Alt-K). True when a child was picked.
bool PickChild(PickerContext& context);

// The edits behind the lists' keys, on the store; each re-reads the current
// person afterwards when its record changed.
// The person's spouse slots in a new order.
void WriteSpouseOrder(PickerContext& context,
                      const std::array<store::SpouseEntry, store::kMaxSpouses>& slots);
// Person `leaving` leaves family `family`: the family no longer names him,
// the family's children no longer name him as a parent, the partner who
// remains keeps the family with no spouse named in its entry, and his own
// entries for the family go, the others moving up.
void UnlinkFromFamily(PickerContext& context, uint16_t family, uint16_t leaving);
// Child `child` leaves family `family`: its slots in the family go (the
// children after it move up, ChildCount counts the rest) and, when its
// ParentFamily is the family, its parents and ParentFamily become 0.
void RemoveChildFromFamily(PickerContext& context, uint16_t family, uint16_t child);

}  // namespace browse
