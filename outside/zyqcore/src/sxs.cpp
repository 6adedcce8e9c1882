#include <zyqcore/sxs.h>

#include <cstdlib>
#include <mutex>

namespace {

constexpr const wchar_t* kProduct = L"Geodatabase";
constexpr const wchar_t* kVersion = L"1.0";

std::mutex g_mutex;
String g_product(kProduct);
String g_version(kVersion);

}  // namespace

bool OVIXSxS::GetCurrentInstallation(Installation* installation) {
  if (!installation) return false;
  std::lock_guard lock(g_mutex);
  installation->product = g_product;
  installation->version = g_version;
  return true;
}

String OVIXSxS::GetCurrentInstallDir() {
  const char* dir = std::getenv("OVIX_INSTALL_DIR");
  return String(dir && *dir ? dir : "");
}

void OVIXSxS::OverrideCurrentInstallation(const wchar_t* product, const wchar_t* version) {
  std::lock_guard lock(g_mutex);
  if (!product && !version) {
    g_product = kProduct;
    g_version = kVersion;
    return;
  }
  g_product = product ? product : L"";
  g_version = version ? version : L"";
}
