/*
 * Holds one process-wide hook, empty at first, which SetFileFaultHook swaps and InjectedFault
 * asks; an empty hook yields 0.
 */
#include "platform/file_faults.h"

#include <utility>

namespace platform {
namespace {
FileFaultHook& Hook() {
  static FileFaultHook hook;
  return hook;
}
}  // namespace

FileFaultHook SetFileFaultHook(FileFaultHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

int InjectedFault(const FileCall& call) {
  const FileFaultHook& hook = Hook();
  return hook ? hook(call) : 0;
}

}  // namespace platform
