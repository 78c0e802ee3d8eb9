// Host libraries opened at run time: a missing library or function is a reason, not a crash.
#include "platform/core/shared_library.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace px {
namespace {

using Cosine = double (*)(double);

TEST(SharedLibrary, FunctionsAreTakenByNameAndWhatIsMissingIsNamed) {
  std::string why;
  EXPECT_EQ(SharedLibrary::open("libpx-no-such-library.so.0", why), nullptr);
  EXPECT_NE(why.find("libpx-no-such-library.so.0"), std::string::npos) << why;

  why.clear();
  const std::unique_ptr<SharedLibrary> libm = SharedLibrary::open("libm.so.6", why);
  ASSERT_NE(libm, nullptr) << why;
  Cosine cosine = nullptr;
  ASSERT_TRUE(libm->take(cosine, "cos", why)) << why;
  EXPECT_EQ(cosine(0.0), 1.0);

  Cosine missing = cosine;
  EXPECT_FALSE(libm->take(missing, "px_no_such_function", why));
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(why, "libm.so.6 has no px_no_such_function");
}

}  // namespace
}  // namespace px
