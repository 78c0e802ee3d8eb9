#include "platform/core/shared_library.h"

#include <dlfcn.h>

namespace px {

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& fileName, std::string& why) {
  // Closing lets go of the handle but leaves the code in place: threads a library started
  // (audio, a synthesiser's helpers) may still be winding down when the process exits.
  void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* error = dlerror();
    why = error ? error : fileName + ": cannot be loaded";
    return nullptr;
  }
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, fileName));
}

SharedLibrary::~SharedLibrary() { dlclose(handle_); }

void* SharedLibrary::find(const char* name, std::string& why) const {
  void* address = dlsym(handle_, name);
  if (!address) why = fileName_ + " has no " + name;
  return address;
}

}  // namespace px
