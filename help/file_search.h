#pragma once
// File search and long names as the help class relies on them.

#include <QString>

namespace meresszim {

// True when the path names an existing file or folder, or when its last part holds the
// wildcards "*" or "?" and some entry of its folder matches that pattern. An empty path
// matches nothing. The path is only looked at, never run or opened.
bool FindFirstMatch(const QString& path);

// The long form of a path. Our file systems keep no short ("~") names beside the long ones,
// so every path already is in its long form and is returned as given.
QString GetLongFileName(const QString& path);

}  // namespace meresszim
