#pragma once
// A new version's settings file carries the version in its name (orvanta0_2_0.nwi), so an
// upgrade would start with empty settings. At the first start of a version the newest file of
// an older version in the same folder is taken over instead.
#include <string>

namespace orv {

// The newest settings file of an older version next to current_name in folder (full path), or
// "" when there is none. Names are prefix + version digits joined by '_' + ".nwi", where the
// prefix is what settings_file_name() gives for an empty version; newer versions than the
// current one (a downgrade) are not taken.
std::string newest_older_settings_file(const std::string& folder, const std::string& prefix,
                                       const std::string& current_name);

}  // namespace orv
