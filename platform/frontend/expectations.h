// The checks of `expect-*` script lines. Each returns why it does not hold, or "".
#pragma once

#include <cstdint>
#include <string>

namespace px::frontend {

std::string expectWindow(const std::string& className, const std::string& title);
std::string expectNoWindow(const std::string& className);
// TEXT drawn (a `text` entry containing it) after log sequence `mark`; on success `mark`
// moves to the newest entry, so the next expect-text looks only at what is drawn later.
std::string expectText(const std::string& text, std::uint64_t& mark);
// TEXT on a row of the DOS text screen (code page 437 read as Unicode), as it stands now.
std::string expectScreenText(const std::string& text);
// "C:\..." or any path with a backslash is a DOS path on the machine; others are host paths.
std::string expectFile(const std::string& path);
std::string expectLog(const std::string& text);

}  // namespace px::frontend
