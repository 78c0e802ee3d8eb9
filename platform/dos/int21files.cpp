/*
 * Carries out INT 21h's file, drive and directory functions. fileFunction picks a handler by AH.
 * Each handler resolves the DS:DX or ES:DI names through resolveDosPath, or checks the handle in
 * BX, before it calls the kernel's fileio layer. On failure a handler sets carry and puts the DOS
 * error in AX through fail. On success it leaves carry untouched, so the caller must clear it
 * first, as DosSession::int21 does.
 */
#include "platform/dos/int21files.h"

#include "platform/kernel/dosfiles.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/fileio.h"

#include <cstring>

namespace px::dos {

namespace {

constexpr int kInvalidFunction = 1;
constexpr int kInvalidAccessCode = 12;
constexpr std::uint16_t kLogicalDrives = 26;
constexpr std::size_t kDirectoryBuffer = 64;

void fail(DosRegs& regs, int error) {
  regs.ax = static_cast<std::uint16_t>(error);
  regs.carry = true;
}

DosPath resolved(const std::string& name) { return resolveDosPath(name); }

void answerHandle(DosRegs& regs, const fileio::Opened& opened) {
  // The kernel reports failure with HFILE_ERROR and its own error code, which is put in AX
  // unchanged.
  if (opened.handle == HFILE_ERROR) return fail(regs, opened.error);
  regs.ax = static_cast<std::uint16_t>(opened.handle);
}

void create(DosRegs& regs, const DosPointers& p) {
  const DosPath path = resolved(p.dsdx);
  if (path.error != 0) return fail(regs, path.error);
  // A name that resolves to a directory, or fails the validName check, is refused as access denied
  // before anything is created.
  if (path.isDirectory || !path.validName) return fail(regs, doserr::kAccessDenied);
  answerHandle(regs, fileio::create(path, regs.cx));
}

void open(DosRegs& regs, const DosPointers& p) {
  const DosPath path = resolved(p.dsdx);
  if (path.error != 0) return fail(regs, path.error);
  if (!path.exists) return fail(regs, doserr::kFileNotFound);
  if (path.isDirectory) return fail(regs, doserr::kAccessDenied);
  // Only the low three bits of AL count as the access code, so AL = 42h opens with mode 2, and
  // modes 3 to 7 fail with error 12.
  const int mode = regs.al() & 0x07;
  if (mode > 2) return fail(regs, kInvalidAccessCode);
  answerHandle(regs, fileio::openExisting(path, static_cast<fileio::Access>(mode)));
}

void close(DosRegs& regs) {
  // A handle that is not open, or one that fileio::close refuses, answers invalid handle.
  if (!fileio::isOpen(regs.bx) || !fileio::close(regs.bx)) fail(regs, doserr::kInvalidHandle);
}

void read(DosRegs& regs, const DosPointers& p) {
  if (!fileio::isOpen(regs.bx)) return fail(regs, doserr::kInvalidHandle);
  // A null buffer is allowed only for a read of zero bytes.
  if (p.buffer == nullptr && regs.cx != 0) return fail(regs, doserr::kAccessDenied);
  const long n = fileio::read(regs.bx, p.buffer, regs.cx);
  if (n < 0) return fail(regs, fileio::lastError());
  regs.ax = static_cast<std::uint16_t>(n);
}

void write(DosRegs& regs, const DosPointers& p) {
  if (!fileio::isOpen(regs.bx)) return fail(regs, doserr::kInvalidHandle);
  // CX = 0 writes nothing and instead truncates the file at its current position, so no buffer is
  // needed.
  if (regs.cx == 0) {
    if (!fileio::truncateAtPosition(regs.bx)) return fail(regs, fileio::lastError());
    regs.ax = 0;
    return;
  }
  if (p.buffer == nullptr) return fail(regs, doserr::kAccessDenied);
  const long n = fileio::write(regs.bx, p.buffer, regs.cx);
  if (n < 0) return fail(regs, fileio::lastError());
  regs.ax = static_cast<std::uint16_t>(n);
}

void remove(DosRegs& regs, const DosPointers& p) {
  const DosPath path = resolved(p.dsdx);
  if (path.error != 0) return fail(regs, path.error);
  if (!path.exists) return fail(regs, doserr::kFileNotFound);
  if (path.isDirectory) return fail(regs, doserr::kAccessDenied);
  if (int error = fileio::removeFile(path)) fail(regs, error);
}

void seek(DosRegs& regs) {
  if (!fileio::isOpen(regs.bx)) return fail(regs, doserr::kInvalidHandle);
  if (regs.al() > 2) return fail(regs, kInvalidFunction);
  // CX is the high word and DX the low word of a signed offset; for example, CX = FFFFh and DX =
  // FFF0h is -16 from the origin chosen by AL.
  const auto offset = static_cast<std::int32_t>((static_cast<std::uint32_t>(regs.cx) << 16) | regs.dx);
  // DX:AX carries 32 bits: a position beyond them fails and the file stays where it was.
  const long position = fileio::seek(regs.bx, offset, regs.al(), 0xFFFFFFFFL);
  if (position < 0) return fail(regs, doserr::kSeekError);
  // The new position is given back as DX:AX, with the high word in DX.
  regs.ax = static_cast<std::uint16_t>(position & 0xFFFF);
  regs.dx = static_cast<std::uint16_t>((position >> 16) & 0xFFFF);
}

void attributes(DosRegs& regs, const DosPointers& p) {
  if (regs.al() != 0) return fail(regs, kInvalidFunction);
  unsigned value = 0;
  // The attributes are read from the DS:DX name as given, without resolveDosPath, and any non-zero
  // result becomes the error.
  if (unsigned error = _dos_getfileattr(p.dsdx.c_str(), &value)) return fail(regs, static_cast<int>(error));
  regs.cx = static_cast<std::uint16_t>(value);
}

void rename(DosRegs& regs, const DosPointers& p) {
  const DosPath from = resolved(p.dsdx);
  const DosPath to = resolved(p.esdi);
  if (from.error != 0) return fail(regs, from.error);
  if (!from.exists) return fail(regs, doserr::kFileNotFound);
  if (to.error != 0) return fail(regs, to.error);
  // The source must resolve and exist and the target must resolve before renameEntry runs; a
  // non-zero result from it becomes the error.
  if (int error = fileio::renameEntry(from, to, false)) fail(regs, error);
}

void selectDrive(DosRegs& regs) {
  // DL counts from 0 (0 = A) and is not checked; AL answers the 26 logical drives.
  setCurrentDrive(static_cast<char>('A' + regs.dl()));
  regs.setAl(static_cast<std::uint8_t>(kLogicalDrives));
}

void currentDrive(DosRegs& regs) { regs.setAl(static_cast<std::uint8_t>(currentDriveLetter() - 'A')); }

void currentDirectoryOf(DosRegs& regs, const DosPointers& p) {
  if (regs.dl() > kLogicalDrives) return fail(regs, doserr::kInvalidDrive);
  // Here DL counts from 1, with 0 meaning the current drive, so DL = 3 asks for C.
  const char letter = regs.dl() == 0 ? currentDriveLetter() : static_cast<char>('A' + regs.dl() - 1);
  const std::string directory = currentDirectory(letter);
  if (directory.empty()) return fail(regs, doserr::kInvalidDrive);
  // "C:\WINDOWS" is given as "WINDOWS": no drive, no leading backslash.
  const std::string text = directory.substr(3);
  if (p.buffer == nullptr || text.size() >= kDirectoryBuffer) return fail(regs, doserr::kAccessDenied);
  std::memcpy(p.buffer, text.c_str(), text.size() + 1);
  regs.ax = 0x0100;
}

}  // namespace

bool fileFunction(DosRegs& regs, DosPointers& pointers) {
  switch (regs.ah()) {
    case 0x0E: selectDrive(regs); return true;
    case 0x19: currentDrive(regs); return true;
    case 0x3C: create(regs, pointers); return true;
    case 0x3D: open(regs, pointers); return true;
    case 0x3E: close(regs); return true;
    case 0x3F: read(regs, pointers); return true;
    case 0x40: write(regs, pointers); return true;
    case 0x41: remove(regs, pointers); return true;
    case 0x42: seek(regs); return true;
    case 0x43: attributes(regs, pointers); return true;
    case 0x47: currentDirectoryOf(regs, pointers); return true;
    case 0x56: rename(regs, pointers); return true;
    default: return false;
  }
}

}  // namespace px::dos
