// Callable routines kept in 32-bit fields of records. A Win16 record holds a far pointer to a
// caller's routine in four bytes; a 64-bit build cannot, so the record holds a handle that
// this registry gives out and resolves, as GetWindowLong(GWL_WNDPROC) does for window
// procedures. Handles live as long as the machine.
#pragma once

#include "platform/core/types.h"

namespace px {

using AnyRoutine = void (*)();

// The handle of a routine: the same routine always gets the same handle; 0 for none.
DWORD routineHandle(AnyRoutine routine);
// The routine behind a handle; nullptr for 0 and for a handle never given out.
AnyRoutine routineFromHandle(DWORD handle);

// Typed forms: a routine of any signature in, the same signature out.
template <typename R, typename... A>
DWORD routineHandleOf(R (*routine)(A...)) {
  return routineHandle(reinterpret_cast<AnyRoutine>(routine));
}
template <typename F>
F* routineOf(DWORD handle) {
  return reinterpret_cast<F*>(routineFromHandle(handle));
}

}  // namespace px
