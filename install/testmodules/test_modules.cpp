/*
 * Registers three outside modules with the emulated machine for the installer's tests: a picture
 * library whose bitmap 1 is a generated striped image, a check library exporting CheckIT as
 * ordinal 1, and an outside installer program. The entry points of both libraries only report
 * success. CheckIT and the installer's WinMain each log their call before answering.
 * registerInstallTestModules must run before the installer looks these modules up, as
 * ShellTest::SetUp does.
 */
#include "install/testmodules/test_modules.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/dosfiles.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"

#include <cstdio>
#include <string>

namespace install::testmodules {

namespace {

// Horizontal stripes of the 16 VGA colours, 96 x 64.
std::vector<BYTE> StripedPicture() {
  // Eight colours are listed and each band is eight rows tall, so the 64 rows give bands 0 to 7;
  // e.g. row 20 is band 2, 0x800000.
  constexpr px::gdi::Pixel kColours[] = {0x000080, 0x008000, 0x800000, 0x808000, 0x008080, 0xFF0000, 0x00FF00, 0x0000FF};
  px::gdi::Surface picture(96, 64, false, 0xC0C0C0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) picture.set(x, y, kColours[(y / 8) % 8]);
  // Packed into DIB bytes, the form that addBitmap takes below.
  return px::gdi::writePackedDib(picture, 4);
}

WORD CheckIT(LPCSTR argument) {
  const std::string path = argument ? argument : "";
  const px::DosPath resolved = px::resolveDosPath(path);
  // An empty or null argument counts as absent whatever it resolves to; a path error also gives 0.
  const bool present = !path.empty() && resolved.error == 0 && resolved.exists;
  px::eventLog().add("checkit", {{"argument", path}, {"result", present ? 1 : 0}});
  return present ? 1 : 0;
}

int OutsideInstallerMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
  const std::string directory = px::currentDirectory();
  px::eventLog().add("extinst", {{"cmdline", command_line ? command_line : ""}, {"dir", directory}});
  // The result of mkdir is not checked, e.g. when the folder already exists; a failed open only
  // skips the write, and the program still returns 0.
  px::dos::mkdir("C:\\EXTINST");
  if (px::dos::Stream* out = px::dos::fopen("C:\\EXTINST\\DONE.TXT", "wb")) {
    const std::string text = "dir=" + directory + "\r\n";
    px::dos::fwrite(text.data(), 1, text.size(), out);
    px::dos::fclose(out);
  }
  return 0;
}

}  // namespace

void registerInstallTestModules() {
  px::ModuleDescription picture;
  picture.name = kPictureLibrary;
  picture.fileName = "TARVOPIC.DLL";
  picture.isLibrary = true;
  picture.libMain = [](HINSTANCE) { return TRUE; };
  auto resources = std::make_shared<px::ResourceTable>();
  resources->addBitmap(1, StripedPicture());
  picture.resources = resources;
  px::registerModule(std::move(picture));

  px::ModuleDescription check;
  check.name = kCheckLibrary;
  check.fileName = "TARVOCHK.DLL";
  check.isLibrary = true;
  check.libMain = [](HINSTANCE) { return TRUE; };
  check.exports = {px::exportOf("CheckIT", 1, &CheckIT)};
  px::registerModule(std::move(check));

  px::ModuleDescription installer;
  installer.name = kOutsideInstaller;
  installer.fileName = "EXTINST.EXE";
  installer.winMain = OutsideInstallerMain;
  px::registerModule(std::move(installer));
}

}  // namespace install::testmodules
