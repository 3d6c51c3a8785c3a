// The host platform layer: path splitting, the working directory, file
// identity and the program's own executable.
#pragma once

#include <string>
#include <string_view>

struct FsaTgtPath {
    std::string mDrive;  // always empty on this platform
    std::string mDir;    // folder part including its trailing separator
    std::string mBase;   // file name without extension
    std::string mExt;    // extension including its dot, or empty
};

// Splits a path; both '/' and '\\' separate folders.
FsaTgtPath FsaTgtSplitPath(std::string_view path);
std::string FsaTgtJoinPath(const FsaTgtPath& parts);

bool FsaTgtChangeDir(const std::string& dir);
// True when the name is an existing regular file that can be opened for
// reading (a folder is not a file here).
bool FsaTgtIsReadableFile(const char* pName);
// True when both names exist and are the same file.
bool FsaTgtSameFile(const char* pA, const char* pB);
// Full path of the running executable, empty when unknown.
std::string FsaTgtOwnExecutable();
// Finds a source file named in a script written on a case-insensitive host:
// the name as written, then with every '\\' as '/', then a case-insensitive
// match of each path component. Returns the name to open, or empty.
std::string FsaTgtResolveSourceName(const std::string& name);
