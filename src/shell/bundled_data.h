#pragma once
// Files that come with the program (the bundled simulation recording): next to the program in a
// build or a portable copy, in <prefix>/share/orvanta/ once installed under <prefix>/bin.
#include <string>

namespace orv {

// The installed data folder that belongs to a program folder ("/usr/bin/" ->
// "/usr/share/orvanta/").
std::string installed_data_folder(const std::string& program_folder);

// Where the bundled file `name` is: program_folder + name when it is there, else the installed
// data folder's copy when that is there, else program_folder + name (the caller then reports
// the missing file under the name the user knows).
std::string bundled_file(const std::string& program_folder, const std::string& name);

}  // namespace orv
