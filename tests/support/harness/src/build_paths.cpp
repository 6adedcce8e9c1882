#include <test_support/build_paths.h>

#include <sys/wait.h>

#include <cstdlib>

namespace test_support {

std::string LibraryDir() { return std::string(OVIX_BUILD_DIR) + "/lib"; }

std::string ProgramDir() { return std::string(OVIX_BUILD_DIR) + "/bin"; }

std::string LibraryPath(const std::string& name) { return LibraryDir() + "/lib" + name + ".so"; }

std::wstring Widen(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  for (unsigned char c : text) out.push_back(static_cast<wchar_t>(c));
  return out;
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

int RunProgram(const std::string& name, const std::string& arguments) {
  std::string command = "'" + ProgramDir() + "/" + name + "'";
  if (!arguments.empty()) command += " " + arguments;
  int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace test_support
