// A host shared library opened at run time (dlopen) for the time it is held, and its
// functions taken by name into typed pointers. Lets a library a run may never use stay out
// of the process until it is first wanted.
#pragma once

#include <memory>
#include <string>

namespace px {

class SharedLibrary {
 public:
  // The library by its file name (as the dynamic loader looks it up), or nullptr with the
  // loader's reason in `why`.
  static std::unique_ptr<SharedLibrary> open(const std::string& fileName, std::string& why);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Sets `function` to the library's function `name`; false with the reason in `why` when the
  // library has no such function.
  template <typename Function>
  bool take(Function& function, const char* name, std::string& why) const {
    void* address = find(name, why);
    function = reinterpret_cast<Function>(address);
    return address != nullptr;
  }

 private:
  SharedLibrary(void* handle, std::string fileName) : handle_(handle), fileName_(std::move(fileName)) {}
  void* find(const char* name, std::string& why) const;

  void* handle_;
  std::string fileName_;
};

}  // namespace px
