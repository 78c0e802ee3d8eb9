// The class table of the twelve controls, as registered by their initialisers.
#include "rack/controls/controls.h"
#include "rack/controls/protocol.h"
#include "rack/server/server.h"

namespace rack {

namespace {

// 0x4043: global, class DC, both redraws, no double clicks. 0x400B: global, double clicks,
// both redraws. 0x404B: global, class DC, double clicks, both redraws.
constexpr UINT kButtonStyle = 0x4043;
constexpr UINT kPlainStyle = 0x400B;
constexpr UINT kClassDcStyle = 0x404B;

// clang-format off
constexpr ControlClass kClasses[] = {
    // name                 procedure                   style          class  window  HAND
    {"XRK_CDIGITAL",        ButtonFunction,             kButtonStyle,  4,     34,     true},
    {"XRK_CDELAYDIGITAL",   DelayButtonFunction,        kButtonStyle,  4,     34,     true},
    {"XRK_CPOWER",          PowerFunction,              kButtonStyle,  4,     34,     true},
    {"XRK_DALPHANUM",       DisplayAlphaFunction,       kPlainStyle,   0,     24,     false},
    {"XRK_DALPHANUMSM",     DisplayAlphaSmallFunction,  kPlainStyle,   0,     24,     false},
    {"XRK_DANALOG",         DisplayAnalogFunction,      kClassDcStyle, 0,     30,     false},
    {"XRK_DDELAYANALOG",    DispDelayAnalogFunction,    kClassDcStyle, 0,     30,     false},
    {"XRK_DDELZLANALOG",    DispDelZlAnalogFunction,    kClassDcStyle, 0,     30,     false},
    {"XRK_FRAME",           FrameFunction,              kPlainStyle,   4,     38,     false},
    {"XRK_STEXT",           TextFunction,               kPlainStyle,   0,     22,     false},
    {"XRK_CANALOG",         DreherFunction,             kClassDcStyle, 4,     52,     false},
    {"XRK_TRAY",            DrawerFunction,             kPlainStyle,   4,     28,     true},
};
// clang-format on

enum ClassIndex { kButton, kDelayButton, kPower, kAlpha, kAlphaSmall, kAnalog, kDelayAnalog, kDelZlAnalog,
                  // The enumerators must keep the order of the kClasses rows, because registerOne
                  // uses them directly as array indices; for example kDreher is 10, which selects
                  // the XRK_CANALOG row.
                  kFrame, kText, kDreher, kDrawer };

// Registers the single kClasses row picked by index and passes back whatever registerControlClass
// returns for it.
ATOM registerOne(HINSTANCE instance, ClassIndex index) { return registerControlClass(instance, kClasses[index]); }

}  // namespace

// Each initialiser registers exactly one class row with the given instance and returns that
// registration's ATOM, so callers can check one class at a time.
ATOM RKButtonInit(HINSTANCE hInstance) { return registerOne(hInstance, kButton); }
ATOM RKDelayButtonInit(HINSTANCE hInstance) { return registerOne(hInstance, kDelayButton); }
ATOM RKPowerInit(HINSTANCE hInstance) { return registerOne(hInstance, kPower); }
ATOM RKDispAlphaInit(HINSTANCE hInstance) { return registerOne(hInstance, kAlpha); }
ATOM RKDispAlphaSmallInit(HINSTANCE hInstance) { return registerOne(hInstance, kAlphaSmall); }
ATOM RKDispAnalogInit(HINSTANCE hInstance) { return registerOne(hInstance, kAnalog); }
ATOM RKDispDelayAnalogInit(HINSTANCE hInstance) { return registerOne(hInstance, kDelayAnalog); }
ATOM RKDispDelZlAnalogInit(HINSTANCE hInstance) { return registerOne(hInstance, kDelZlAnalog); }
ATOM RKFrameInit(HINSTANCE hInstance) { return registerOne(hInstance, kFrame); }
ATOM RKTextInit(HINSTANCE hInstance) { return registerOne(hInstance, kText); }
ATOM RKDreherInit(HINSTANCE hInstance) { return registerOne(hInstance, kDreher); }
ATOM RKDrawerInit(HINSTANCE hInstance) { return registerOne(hInstance, kDrawer); }

// Registers all twelve rows, though not in table order: XRK_CPOWER comes after XRK_STEXT. Every
// returned ATOM is discarded, so one failed registration does not stop the others.
void RegisterControlClasses(HINSTANCE hInstance) {
  RKButtonInit(hInstance);
  RKDelayButtonInit(hInstance);
  RKDispAlphaInit(hInstance);
  RKDispAlphaSmallInit(hInstance);
  RKDispAnalogInit(hInstance);
  RKDispDelayAnalogInit(hInstance);
  RKDispDelZlAnalogInit(hInstance);
  RKFrameInit(hInstance);
  RKTextInit(hInstance);
  RKPowerInit(hInstance);
  RKDreherInit(hInstance);
  RKDrawerInit(hInstance);
}

// Unregisters every class by name in table order for this instance and ignores each result, so
// classes that were never registered are simply passed over.
void DeleteClasses(HINSTANCE hInst) {
  for (const ControlClass& entry : kClasses) UnregisterClass(entry.name, hInst);
}

}  // namespace rack
