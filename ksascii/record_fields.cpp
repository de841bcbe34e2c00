/*
 * Builds a field's header name by joining its non-empty parts; an empty group also drops its index
 * and its dot.
 */
#include "ksascii/record_fields.h"

namespace ksascii {

std::string FormatFieldName(const FieldName& name) {
  std::string text;
  if (!name.file.empty()) text.append(name.file).append(".");
  if (!name.group.empty()) {
    text.append(name.group);
    if (name.groupIndex != 0) text += std::to_string(name.groupIndex);
    text += '.';
  }
  text.append(name.base);
  if (name.index != 0) text += std::to_string(name.index);
  return text;
}

}  // namespace ksascii
