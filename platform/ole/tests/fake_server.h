// A small OLE server program for the library's tests: FAKESRV registers class "FakeClass",
// answers every callback in a plain way and writes down each call it gets.
#pragma once

#include "platform/ole/ole.h"

#include <string>
#include <vector>

namespace px::testing::fake {

constexpr const char* kClass = "FakeClass";
constexpr const char* kModule = "FAKESRV";
constexpr const char* kPath = "C:\\PX4100\\FAKESRV.EXE";
// Posted to the server task: revoke the server and wait for its release, then end.
constexpr UINT kRevokeAndQuit = 0x0400 + 1;

struct Record {
  std::vector<std::string> calls;     // "Server.Create", "Doc.Release"...
  std::vector<HTASK> callTasks;       // the task each call ran in
  std::string commandLine;
  HTASK task = 0;
  OLESTATUS registerStatus = OLE_ERROR_GENERIC;
  OLESTATUS revokeStatus = OLE_ERROR_GENERIC;
  LHSERVER server = 0;
  std::vector<LHSERVERDOC> docHandles;  // as Create/Edit were given them
  std::vector<BYTE> native;            // the last Native data set
  std::string hostNames;
  bool serverReleased = false;
  bool endedAfterRelease = false;
};

Record& record();
// Registers FAKESRV and a server NOSERVER that starts without registering; resets the record.
void install();

}  // namespace px::testing::fake
