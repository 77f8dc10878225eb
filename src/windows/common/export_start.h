#pragma once
// The folder an export dialog starts in.
#include <QString>

#include <string>

namespace orv {

// The stored folder when an export can be written there (shell/settings.h,
// usable_export_folder); otherwise the user's documents folder, else the folder of the
// measurement files. An installed program's folder is never offered.
QString export_start_folder(const std::string& stored);

}  // namespace orv
