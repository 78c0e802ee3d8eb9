// The library's resources: the face name of the bold font, the message box's button
// captions and the ten bitmaps.
#pragma once

#include "platform/kernel/resources.h"

#include <memory>

namespace zvui {

void addStrings(px::ResourceTable& table);
void addBitmaps(px::ResourceTable& table);
void addMessageBoxDialog(px::ResourceTable& table);
std::shared_ptr<const px::ResourceTable> makeResources();

}  // namespace zvui
