#pragma once

// CETools: the handheld's listing and copy components under the names the
// patrol procedures use.
#include "device_file_copy.h"
#include "device_file_search.h"
#include "device_link.h"

namespace tplus::desktop {

using TCEFindFile = DeviceFileSearch;
using TCEFileInfo = DeviceFileInfo;
using TCEFileOperations = DeviceFileCopy;
inline constexpr DeviceAttribute ffReadOnly = DeviceAttribute::ReadOnly;
inline constexpr DeviceAttribute ffHidden = DeviceAttribute::Hidden;
inline constexpr DeviceAttribute ffDirectory = DeviceAttribute::Directory;
inline constexpr DeviceAttribute ffArchive = DeviceAttribute::Archive;

} // namespace tplus::desktop
