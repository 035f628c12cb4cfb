#pragma once
// Unpacks zip archives (stored and deflated entries) into a folder.
//
//   std::string error;
//   if (!zip::ExtractAll("C:\\d\\Weather.zip", "C:\\t\\pmp1.tmp", error)) show(error);
//
// Every entry is written below the folder with its sub-folders; existing files
// are overwritten. An entry whose name is absolute, names a drive or steps out
// with ".." fails the whole archive before anything is written.
#include <string>

namespace zip {

// The text of an archive that is not a zip this reader can unpack.
extern const char kInvalidFormat[];  // "Invalid file format"

// An entry name as a path below the extraction folder ("a/b.txt" -> "a\b.txt");
// false for a name that is empty, absolute, holds a drive or ":" or a ".." step.
bool SafeEntryPath(const std::string& name, std::string& relative);

// Unpacks every entry; false with a readable text in error.
bool ExtractAll(const std::string& archive, const std::string& folder, std::string& error);

}  // namespace zip
