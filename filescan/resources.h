// FILESCAN's resources: its string table and dialog 102, "Browse Disk for Files".
#pragma once

#include "platform/core/types.h"
#include "platform/kernel/resources.h"

#include <memory>

namespace filescan {

// Strings.
inline constexpr WORD IDS_FILES_FOUND = 101;        // "%d &files found:"
// The text for each id is in the table built in resources.cpp; ids 609 and 610 carry the same
// text.
inline constexpr WORD IDS_PRESS_ESC = 102;
// Shown when a directory passes 114 characters during a recursive scan.
inline constexpr WORD IDS_PATH_TOO_LONG = 204;
inline constexpr WORD IDS_BYTES = 210;
inline constexpr WORD IDS_KB = 211;
inline constexpr WORD IDS_SORT_STACK = 309;
inline constexpr WORD IDS_NO_DIALOG = 505;
inline constexpr WORD IDS_NO_GLOBAL_MEMORY = 508;
inline constexpr WORD IDS_NO_LOCK = 509;
inline constexpr WORD IDS_LIST_FULL = 511;
inline constexpr WORD IDS_NO_LOCAL_MEMORY = 513;
inline constexpr WORD IDS_NO_PROC_INSTANCE = 520;
inline constexpr WORD IDS_NO_PATH = 609;
inline constexpr WORD IDS_NO_PATH_FOR_PATTERN = 610;
// Its %s is a search path of 128 characters or more; answering Yes lets the scan go on past that
// path.
inline constexpr WORD IDS_SCAN_PATH_TOO_LONG = 1025;

// Dialog 102 and its controls.
inline constexpr WORD kBrowseDialog = 102;
// The key radios 148 to 151 and the direction radios 155 and 156 share their numbers with SortKey
// and SortDirection.
inline constexpr int IDC_NAME = 125;
inline constexpr int IDC_DIRECTORY = 126;
inline constexpr int IDC_FILES = 127;
inline constexpr int IDC_DIRECTORIES = 128;
inline constexpr int IDC_FOUND = 134;
inline constexpr int IDC_BY_NAME = 148;
inline constexpr int IDC_BY_TYPE = 149;
inline constexpr int IDC_BY_SIZE = 150;
inline constexpr int IDC_BY_DATE = 151;
inline constexpr int IDC_SORT_GROUP = 152;
inline constexpr int IDC_DATE = 153;
inline constexpr int IDC_SIZE = 154;
inline constexpr int IDC_ASCENDING = 155;
inline constexpr int IDC_DESCENDING = 156;
inline constexpr int IDC_SORT_LINE = 157;
inline constexpr int IDC_SCAN = 3;

// Each call builds a fresh table.
std::shared_ptr<const px::ResourceTable> makeResources();

}  // namespace filescan
