// INT 21h's file, drive and directory functions on the virtual drives, over the kernel's DOS
// file handles.
#pragma once

#include "platform/dos/session.h"

namespace px::dos {

// Carries out the call when AH names one of these functions; false when it names none.
bool fileFunction(DosRegs& regs, DosPointers& pointers);

}  // namespace px::dos
