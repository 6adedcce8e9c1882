// The current installation of the system: its two texts and its install folder.
#pragma once
#include <zyqcore/api.h>
#include <zyqcore/string.h>

class ZYQ_API OVIXSxS {
 public:
  struct Installation {
    String product;
    String version;
  };

  // Fills the record; the versioned registry segment is the product followed by the version.
  static bool GetCurrentInstallation(Installation* installation);
  // The folder named by OVIX_INSTALL_DIR, or empty when it is not set.
  static String GetCurrentInstallDir();

  // Replaces the installation texts (null for both restores the defaults). For tests.
  static void OverrideCurrentInstallation(const wchar_t* product, const wchar_t* version);
};
