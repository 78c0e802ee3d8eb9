// A small installation script for the installer's tests: two languages, two packages, one
// directory option, plain copies from the disk in A:, and the post-copy sections the tests
// look at. Tests append sections or replace keys of their own.
#pragma once

#include <string>

namespace install::shell::testing {

inline const std::string kProductInfo =
    "[Product Info]\r\n"
    "Company=tarvo AG\r\n"
    "Package=PX-4100\r\n"
    "Version=1.20\r\n"
    "Date=Dec 1995\r\n"
    "Maindisk=Disk 1\r\n";

inline const std::string kScriptBody =
        "[Language]\r\nEnglish=0x4000\r\nDeutsch=0x8000\r\n"
    "[Deutsch]\r\n"
    "Installation - tarvo\xB7win=Installation - tarvo\xB7win (de)\r\n"
    "Installation=Installation (de)\r\n"
    "Version=Fassung\r\nfrom=vom\r\nDec 1995=Dez. 1995\r\n"
    "&Install...=&Installieren...\r\nLanguage selection=Sprachwahl\r\n&Cancel=&Abbrechen\r\n"
    "&About ...=\xDC&ber ...\r\nInstallation Ok=Installation fertig\r\n"
    "[Default]\r\nlanguage=English\r\nPackages=0x0001\r\nBoard=0x0100\r\n"
    "[Settings]\r\nWindows31Packages=Packages\r\nWindows95Packages=Packages\r\n"
    "[Packages]\r\nDrivers=0x0001,1.0,Sound card drivers\r\nTools=0x0002,1.0,Recording tools\r\n"
    "[Install Options]\r\n0xFFFF=main,Program directory,default,C:\\PX4100\r\n"
    "[Disks]\r\nDisk 1=Disk 1,INSTALL\r\n"
    "[Archive]\r\n"
    "0xC101=Disk 1,,,main,,0\r\n"
    "0xC101=Disk 1,README.TXT,README.TXT,main,README.TXT,1000\r\n"
    "0xC102=Disk 1,TOOLS.TXT,TOOLS.TXT,main,TOOLS.TXT,2000\r\n"
    "[Write inifiles]\r\n0xC101=Paths,Home,$PATH.main$,main,PX4100.INI\r\n";

inline std::string scriptWith(const std::string& product_info_extra, const std::string& extra_sections = "") {
  return kProductInfo + product_info_extra + kScriptBody + extra_sections;
}

}  // namespace install::shell::testing
