// The twelve rack control classes: their window procedures and initialisers (each registers
// its class with the server's instance and returns the registration result).
#pragma once

#include "platform/core/types.h"
#include "platform/user/winuser.h"

namespace rack {

// The twelve window procedures, one per class. Each has the standard hwnd, msg, wParam, lParam
// signature and is paired with its class name in the kClasses table; DreherFunction, for instance,
// is the procedure of XRK_CANALOG.
LRESULT ButtonFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DelayButtonFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT PowerFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DisplayAlphaFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DisplayAlphaSmallFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DisplayAnalogFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DispDelayAnalogFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DispDelZlAnalogFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FrameFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TextFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DreherFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DrawerFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Each initialiser registers one kClasses row through registerControlClass and returns that ATOM.
// RegisterControlClasses calls all twelve of them, and DeleteClasses unregisters the same twelve
// names.
ATOM RKButtonInit(HINSTANCE hInstance);
ATOM RKDelayButtonInit(HINSTANCE hInstance);
ATOM RKDispAlphaInit(HINSTANCE hInstance);
ATOM RKDispAlphaSmallInit(HINSTANCE hInstance);
ATOM RKDispAnalogInit(HINSTANCE hInstance);
ATOM RKDispDelayAnalogInit(HINSTANCE hInstance);
ATOM RKDispDelZlAnalogInit(HINSTANCE hInstance);
ATOM RKFrameInit(HINSTANCE hInstance);
ATOM RKTextInit(HINSTANCE hInstance);
ATOM RKPowerInit(HINSTANCE hInstance);
ATOM RKDreherInit(HINSTANCE hInstance);
ATOM RKDrawerInit(HINSTANCE hInstance);

}  // namespace rack
