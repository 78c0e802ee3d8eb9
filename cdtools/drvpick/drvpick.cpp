/*
 * DRVPICK's dialog reads config.sys under DRVPICK's rules when it is constructed, and it keeps the
 * path, the settings and the type switch to write back. The combo box lists two types in the same
 * order as m_typeTable, so a selection index picks the switch. OnOK builds a new driver line from
 * the kept switches and rewrites the file if one was found. It shows a box when the rewrite fails,
 * then closes the dialog. InitInstance runs the dialog modally and returns FALSE, which ends the
 * program.
 */
#include "cdtools/drvpick/drvpick.h"

#include "cdtools/drivelines/configsys.h"
#include "platform/gdi/gdi.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/paint.h"

namespace drvpick {

namespace {

// These are the wParam values for WM_SETICON.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// The types the dialog offers, in the order of the list.
const std::array<frame::DialogInitEntry, 2> kTypeList = {{
    {IDC_CDTYPE, CB_ADDSTRING, "(Kein)"},
    {IDC_CDTYPE, CB_ADDSTRING, "IDE"},
}};

}  // namespace

BOOL CDrvPickApp::InitInstance() {
  Enable3dControls();
  CDrvPickDlg dlg;
  // m_pMainWnd points at a stack object only while DoModal runs; Application::run clears it after
  // InitInstance.
  m_pMainWnd = &dlg;
  dlg.DoModal();
  // The dialog has closed: end the program rather than run a message loop.
  return FALSE;
}

const std::array<frame::MessageMapEntry, 3> CDrvPickDlg::kMessageMap = {{
    {WM_PAINT, 0, 0, &frame::memberHandler<CDrvPickDlg, &CDrvPickDlg::OnPaint>},
    {WM_QUERYDRAGICON, 0, 0, &frame::memberResult<CDrvPickDlg, &CDrvPickDlg::OnQueryDragIcon>},
    {WM_COMMAND, CBN_SELENDOK, IDC_CDTYPE, &frame::memberHandler<CDrvPickDlg, &CDrvPickDlg::OnSelendokCdtype>},
}};

CDrvPickDlg::CDrvPickDlg(HWND parent) : frame::Dialog(IDD_DRVPICK_DIALOG, parent) {
  // Indices 0 and 1 match the order of the combo list and the type values read. Entries 2 to 4
  // stay empty.
  m_typeTable[0] = std::string(cdtools::kTypeSwitches[cdtools::kTypeNone]);
  m_typeTable[1] = std::string(cdtools::kTypeSwitches[cdtools::kTypeIde]);
  const cdtools::ConfigSysReading reading = cdtools::readConfigSys(cdtools::kDrvPickRules);
  m_configPath = reading.path;
  m_settings = reading.settings;
  m_hIcon = LoadIcon(frame::AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
  // An IDE line read gives " /T:I", so OK without any change writes the same type back.
  m_currentType = m_typeTable[static_cast<std::size_t>(m_settings.type)];
  // The line written on OK carries only the type switch.
  if (m_settings.type == cdtools::kTypeNone || m_settings.type == cdtools::kTypeIde) emptyPortInterruptDma();
}

std::span<const frame::MessageMapEntry> CDrvPickDlg::messageMap() const { return kMessageMap; }

std::span<const frame::DialogInitEntry> CDrvPickDlg::initData() const { return kTypeList; }

void CDrvPickDlg::emptyPortInterruptDma() {
  m_interrupt.clear();
  m_port.clear();
  m_dma.clear();
}

BOOL CDrvPickDlg::OnInitDialog() {
  frame::Dialog::OnInitDialog();
  SendMessage(GetSafeHwnd(), WM_SETICON, ICON_BIG, m_hIcon);
  SendMessage(GetSafeHwnd(), WM_SETICON, ICON_SMALL, m_hIcon);
  // The type read selects the matching combo entry, because kTypeList follows the type order.
  SendDlgItemMessage(GetSafeHwnd(), IDC_CDTYPE, CB_SETCURSEL, static_cast<WPARAM>(m_settings.type), 0);
  return TRUE;
}

void CDrvPickDlg::OnSelendokCdtype() {
  // CB_GETCURSEL returns a negative value when nothing is selected.
  LRESULT selection = SendDlgItemMessage(GetSafeHwnd(), IDC_CDTYPE, CB_GETCURSEL, 0, 0);
  // No selection counts as the first entry, "(Kein)".
  if (selection < 0 || selection > cdtools::kTypeIde) selection = cdtools::kTypeNone;
  m_currentType = m_typeTable[static_cast<std::size_t>(selection)];
  // A new choice drops any port, interrupt and DMA switches.
  emptyPortInterruptDma();
}

void CDrvPickDlg::OnOK() {
  // With no config.sys found, nothing is written and no box appears, but the dialog still closes.
  if (!m_configPath.empty()) {
    // A failed rewrite leaves config.sys as it was and says so.
    const cdtools::RewriteResult result = cdtools::rewriteConfigSys(
        m_configPath, cdtools::newDriverLine(m_currentType, m_port, m_interrupt, m_dma), cdtools::kDrvPickRules);
    if (result != cdtools::RewriteResult::Written) {
      MessageBox(GetSafeHwnd(), kNothingWrittenText, kNothingWrittenCaption, MB_OK | MB_ICONEXCLAMATION);
    }
  }
  // The dialog ends with IDOK only after the file has been handled.
  frame::Dialog::OnOK();
}

void CDrvPickDlg::OnPaint() {
  // Outside the minimised state, the dialog manager paints.
  if (!IsIconic(GetSafeHwnd())) {
    Default();
    return;
  }
  PAINTSTRUCT ps;
  const HDC hdc = BeginPaint(GetSafeHwnd(), &ps);
  SendMessage(GetSafeHwnd(), WM_ICONERASEBKGND, hdc, 0);
  RECT rect;
  GetClientRect(GetSafeHwnd(), &rect);
  // The +1 rounds odd gaps up: with a width of 37 and an icon of 32, (37-32+1)/2 is 3.
  const int x = (rect.right - rect.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (rect.bottom - rect.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(hdc, x, y, m_hIcon);
  EndPaint(GetSafeHwnd(), &ps);
}

LRESULT CDrvPickDlg::OnQueryDragIcon() { return m_hIcon; }

}  // namespace drvpick
