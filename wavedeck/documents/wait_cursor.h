// The hourglass while a file is read or written (inside the documents component).
#pragma once

#include "wavedeck/wait_cursor.h"

namespace wavedeck::documents_detail {

using wavedeck::WaitCursor;

}  // namespace wavedeck::documents_detail
