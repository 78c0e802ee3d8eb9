// Atoms: case-insensitive strings behind 16-bit numbers.
//
// Global atoms, registered window messages and registered clipboard formats share one name
// space per machine: values 0xC000..0xFFFF, the same name (without regard to case) giving the
// same number in every task. Global atoms are reference-counted; names made by
// RegisterWindowMessage / RegisterClipboardFormat stay for the whole run. A value once given
// to a name is never given to another name in the run, and a name whose atom was deleted
// gets its old value back when added again.
//
// "#123" (and MAKEINTATOM(123)) is the integer atom 123, valid from 1 to 0xBFFF; it needs no
// table and deleting it does nothing. Names are 1 to 255 characters.
//
// Local atoms (AddAtom and friends) follow the same rules in a table of the calling task (the
// driver has one of its own).
#pragma once

#include "platform/core/types.h"

inline LPCSTR MAKEINTATOM(WORD value) { return MAKEINTRESOURCE(value); }

constexpr ATOM kFirstStringAtom = 0xC000;

ATOM GlobalAddAtom(LPCSTR name);
ATOM GlobalFindAtom(LPCSTR name);
// Returns 0 on success, the atom when it names nothing.
ATOM GlobalDeleteAtom(ATOM atom);
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size);

UINT RegisterWindowMessage(LPCSTR name);
UINT RegisterClipboardFormat(LPCSTR name);

BOOL InitAtomTable(int size);
ATOM AddAtom(LPCSTR name);
ATOM FindAtom(LPCSTR name);
ATOM DeleteAtom(ATOM atom);
UINT GetAtomName(ATOM atom, LPSTR buffer, int size);
