// The LZ library's negative result codes, as Win16's LZEXPAND.DLL numbers them.
#pragma once

constexpr int LZERROR_BADINHANDLE = -1;   // the source handle is not valid
constexpr int LZERROR_BADOUTHANDLE = -2;  // the destination handle is not valid
constexpr int LZERROR_READ = -3;          // the source could not be read or is malformed
constexpr int LZERROR_WRITE = -4;         // the destination could not be written
constexpr int LZERROR_GLOBALLOC = -5;     // no memory for the expansion state
constexpr int LZERROR_GLOBLOCK = -6;      // the state could not be locked
constexpr int LZERROR_BADVALUE = -7;      // an argument is out of range
constexpr int LZERROR_UNKNOWNALG = -8;    // a compression mode other than 'A'
