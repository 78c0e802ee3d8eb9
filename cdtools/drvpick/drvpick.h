// DRVPICK: the Windows dialog "DOS-Konfiguration CD-ROM" that sets config.sys's CD-ROM driver
// line. The type is read back when the dialog is made; OK rewrites the line, Cancel leaves
// the file alone. A good rewrite shows nothing; when config.sys could not be rewritten (full
// drive, read-only file, re-open failed) the old file stays and a box says nothing was written.
#pragma once

#include "cdtools/drivelines/driverline.h"
#include "cdtools/drvpick/frame/frame.h"
#include "platform/kernel/resources.h"

#include <array>
#include <memory>
#include <span>
#include <string>

namespace drvpick {

inline constexpr const char* kModuleName = "DRVPICK";
inline constexpr const char* kFileName = "DRVPICK.EXE";

inline constexpr int IDD_DRVPICK_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;   // the icon
inline constexpr int IDB_CDROM = 130;       // the picture in the dialog
inline constexpr int IDC_CDTYPE = 1000;
inline constexpr int IDC_TYPEGROUP = 1001;

// The box after a failed rewrite, in the program's language (as CDLINE's German build says it).
inline constexpr const char* kNothingWrittenText = "NICHTS IN CONFIG.SYS GESCHRIEBEN !";
inline constexpr const char* kNothingWrittenCaption = "DOS-Konfiguration CD-ROM";

class CDrvPickApp : public frame::Application {
 public:
  BOOL InitInstance() override;
};

class CDrvPickDlg : public frame::Dialog {
 public:
  explicit CDrvPickDlg(HWND parent = 0);

  const std::string& currentTypeSwitch() const { return m_currentType; }
  const std::string& configPath() const { return m_configPath; }
  const cdtools::DriverLineSettings& settings() const { return m_settings; }

 protected:
  std::span<const frame::MessageMapEntry> messageMap() const override;
  std::span<const frame::DialogInitEntry> initData() const override;
  void DoDataExchange() override {}
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  void OnPaint();
  LRESULT OnQueryDragIcon();
  void OnSelendokCdtype();
  void emptyPortInterruptDma();

  static const std::array<frame::MessageMapEntry, 3> kMessageMap;

  std::string m_currentType = " /T:X";
  std::array<std::string, 5> m_typeTable{};
  std::string m_interrupt;
  std::string m_port;
  std::string m_dma;
  HICON m_hIcon = 0;
  std::string m_configPath;           // empty when no config.sys was found
  cdtools::DriverLineSettings m_settings;
};

// The program's resources and its module.
std::shared_ptr<const px::ResourceTable> drvpickResources();
void registerDrvPickModule();

}  // namespace drvpick
