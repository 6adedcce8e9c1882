// Where the build put its libraries and programs.
#pragma once
#include <string>

namespace test_support {

// The build folder's "lib" and "bin" folders.
std::string LibraryDir();
std::string ProgramDir();
// The full path of a library built by this project ("ovix_platform" ->
// ".../lib/libovix_platform.so").
std::string LibraryPath(const std::string& name);
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// Runs a program of the build with the current environment; answers its exit status, -1 when it
// could not run or did not exit normally.
int RunProgram(const std::string& name, const std::string& arguments = "");

}  // namespace test_support
