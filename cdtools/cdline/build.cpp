// The build's program: compiled once per build, with CDLINE_GERMAN for the German one.
#include "cdtools/cdline/cdline.h"

namespace cdline {

#ifdef CDLINE_GERMAN
namespace german {
constexpr const char* kModuleName = "CDLINEDE";
const CdlineTexts& kTexts = kGermanTexts;
#else
namespace english {
constexpr const char* kModuleName = "CDLINE";
const CdlineTexts& kTexts = kEnglishTexts;
#endif

namespace {
int buildMain(px::dos::DosSession& session) { return runCdline(session, kTexts); }
}  // namespace

void registerCdlineModule() {
  px::dos::registerDosProgram(kModuleName, std::string(kModuleName) + ".EXE", &buildMain);
}

}  // namespace (build)
}  // namespace cdline
