// mciGetErrorString: a text for every MCI error the devices give.
#include "platform/mmsystem/mci.h"
#include "platform/mmsystem/wave.h"

#include <array>

namespace {

// Pairs one error code with its text.
struct MciErrorText {
  MCIERROR code;
  const char* text;
};

// Entry 0 gives success a text too. The count is fixed: more initialisers will not compile, and
// with fewer the spare entries are zero-filled. The real 0 entry comes first, so a lookup of 0
// still finds it.
constexpr std::array<MciErrorText, 23> kMciErrorTexts = {{
    {0, "The specified command was carried out."},
    {MCIERR_INVALID_DEVICE_ID, "Invalid MCI device ID. Use the ID returned when opening the MCI device."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The driver cannot recognize the specified command."},
    {MCIERR_HARDWARE, "There is a problem with your media device. Make sure it is working correctly."},
    {MCIERR_INVALID_DEVICE_NAME, "The specified device is not open or is not recognized by MCI."},
    {MCIERR_OUT_OF_MEMORY, "There is not enough memory available for this task."},
    {MCIERR_DEVICE_OPEN, "The device name is already being used as an alias by this application."},
    {MCIERR_CANNOT_LOAD_DRIVER, "The specified device driver could not be loaded."},
    {MCIERR_MISSING_PARAMETER, "The specified command requires a parameter. Please supply one."},
    {MCIERR_UNSUPPORTED_FUNCTION, "The MCI device you are using does not support the specified command."},
    {MCIERR_FILE_NOT_FOUND, "Cannot find the specified file. Make sure the path and filename are correct."},
    {MCIERR_DEVICE_NOT_READY, "The device driver is not ready."},
    {MCIERR_INTERNAL, "A problem occurred in initializing MCI."},
    {MCIERR_DRIVER, "There is a problem with the device driver."},
    {MCIERR_OUTOFRANGE, "The specified parameter is out of range for the specified command."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "The specified parameters cannot be used together."},
    {MCIERR_DEVICE_TYPE_REQUIRED, "The specified device cannot be found. Make sure it is installed."},
    {MCIERR_BAD_TIME_FORMAT, "The specified value for the time format is invalid."},
    {MCIERR_INVALID_FILE, "The specified file cannot be played on the specified MCI device."},
    {MCIERR_NULL_PARAMETER_BLOCK, "A null parameter block was passed to MCI."},
    {MCIERR_FILENAME_REQUIRED, "A valid filename is required."},
    {MCIERR_SEQ_PORT_NONEXISTENT, "The specified MIDI device is not installed on the system."},
    {MCIERR_SEQ_NOMIDIPRESENT, "There are no MIDI devices installed on the system."},
}};

}  // namespace

// A linear search in which the first matching code wins. Its text is copied through copyText,
// which receives the caller's size.
BOOL mciGetErrorString(MCIERROR error, LPSTR text, UINT size) {
  for (const auto& entry : kMciErrorTexts) {
    if (entry.code == error) {
      px::mm::copyText(entry.text, text, size);
      return TRUE;
    }
  }
  // An unknown code gets an empty text and answers FALSE.
  px::mm::copyText("", text, size);
  return FALSE;
}
