// Outside modules an installation medium may name, for the installer's tests and demo media:
// - TARVOPIC.DLL, a library holding the start dialog's picture as bitmap 1;
// - TARVOCHK.DLL, a prerequisite library exporting CheckIT: 1 when the DOS path it is given
//   exists, 0 when it does not;
// - EXTINST.EXE, an outside installer: it writes C:\EXTINST\DONE.TXT naming its command line
//   and current directory.
// Each call is logged ("checkit", "extinst").
#pragma once

namespace install::testmodules {

inline constexpr char kPictureLibrary[] = "TARVOPIC";
inline constexpr char kCheckLibrary[] = "TARVOCHK";
inline constexpr char kOutsideInstaller[] = "EXTINST";

void registerInstallTestModules();

}  // namespace install::testmodules
