// The geodatabase model's shared operations, all static: the table of known geodatabase releases,
// the lookups of a release in it, the release gates that compare two releases by their rows, the
// releases new geodatabases are created at, and the geodatabase settings of the registry.
// Releases are ordered by their row in the table, never numerically: pre-release builds (a
// negative bugfix) stand before their release, -1 first, and there is no release 2.4.0.
#pragma once
#include <interfaces/system/tarvola_version.h>
#include <platform/api.h>
#include <platform/oleauto.h>
#include <zyqcore/string.h>
#include <zyqcore/string_hash.h>

struct IWorkspace;
struct ITopologyRule;
struct IFields;
struct IDERelationshipClassEx2;
enum ovixRelCardinality : int32_t;
enum ovixRelNotification : int32_t;

namespace geostore {

struct TableDef;

// One row of the release table.
struct GeodatabaseReleaseEntry {
  LONG major;
  LONG minor;
  LONG bugfix;
  // A workspace of this release opens without the developer setting for pre-release builds.
  bool opens;
  // The persistence version of objects written into a geodatabase of this release; -1 for none.
  LONG persistenceVersion;
};

// A public release number that new geodatabases may be created at: its code (major x 10 + minor),
// its text as users see it, and the row of the release table created for it.
struct CreatableReleaseEntry {
  LONG code;
  const wchar_t* text;
  LONG row;
};

// A geodatabase setting kept in the current user's registry: its value type (REG_DWORD or REG_SZ),
// its value name and its default.
struct ConfigurableParameterEntry {
  DWORD type;
  const wchar_t* name;
  DWORD numberDefault;
  const wchar_t* textDefault;
};

// The geodatabase settings of one workspace: one VARIANT (owned) per setting, by value name.
using GeodatabaseSettings = StringHash<VARIANT*>;

// The row of the release table that a release text names: "CURRENT" in any letter case, or a public
// release number "<major>.<minor>" (text after the second number ignored) of a creatable release at
// or above `minimumCode`. GDB_E_RELEASE_NOT_CREATABLE with row -1 otherwise.
OVIX_EXPORT HRESULT FindCreatableVersion(LONG minimumCode, const wchar_t* text, LONG& row);
// The row at which new geodatabases are created: the one that the registry value
// "GDBVersionToCreate" names, else the newest release. Always S_OK.
OVIX_EXPORT HRESULT GetCurrentVersion(LONG minimumCode, LONG& row);

class OVIX_EXPORT GeomodelUtil {
 public:
  static constexpr int kSupportedReleaseCount = 22;
  // The releases the system knows, in release order: a later row is always a later release. The
  // last row is the newest release.
  static const GeodatabaseReleaseEntry supportedReleases[kSupportedReleaseCount];

  // The row whose three numbers equal the arguments, else -1.
  static LONG FindRelease(LONG major, LONG minor, LONG bugfix);
  // The row of the workspace's release, -1 (with S_OK) for a release that is not in the table.
  // E_POINTER for a null argument or a workspace without IGeodatabaseRelease; a failing getter's
  // code is returned. `row` is untouched on failure.
  static HRESULT FindRelease(IWorkspace* workspace, int* row);

  // Whether the first release is at or above the reference release. E_POINTER for a null result;
  // otherwise the result is first set to false; E_INVALIDARG when either release is not in the
  // table.
  static HRESULT IsAtOrAboveRelease(LONG major, LONG minor, LONG bugfix, LONG refMajor,
                                    LONG refMinor, LONG refBugfix, VARIANT_BOOL* result);
  // Whether the workspace's release is at or above (or at or below) the given one. E_POINTER for a
  // null workspace or result; the result is first set to false; E_INVALIDARG when the given
  // release or the workspace's is not in the table; a failure to find the workspace's release is
  // returned.
  static HRESULT IsAtOrAboveRelease(IWorkspace* workspace, LONG major, LONG minor, LONG bugfix,
                                    VARIANT_BOOL* result);
  static HRESULT IsAtOrBelowRelease(IWorkspace* workspace, LONG major, LONG minor, LONG bugfix,
                                    VARIANT_BOOL* result);

  // Whether the workspace's release supports the topology rule: the rule types 11, 16, 34, 35, 45
  // and 46 need release 2.4.-1 or above (a failure to tell counts as not supported); every other
  // rule type is supported. False for a null rule or one that cannot tell its type.
  static bool RuleIsSupportedInRelease(IWorkspace* workspace, ITopologyRule* rule);

  // The persistence version of the workspace's release; the newest (4) when the release cannot be
  // found or is not in the table.
  static ovixTarvolaVersion CurrentTarvolaVersionForPersistence(IWorkspace* workspace);

  static constexpr int kCreatableReleaseCount = 6;
  static const CreatableReleaseEntry creatableReleases[kCreatableReleaseCount];
  static constexpr int kConfigurableParameterCount = 9;
  static const ConfigurableParameterEntry configurableParameters[kConfigurableParameterCount];

  // The three numbers of the release to create: the default (GetCurrentVersion) for a null or empty
  // text, else the release the text names (FindCreatableVersion). A failure is returned and the
  // outputs are left untouched.
  static HRESULT GetReleaseToCreate(LONG minimumCode, const wchar_t* text, LONG& major, LONG& minor,
                                    LONG& bugfix);
  static HRESULT GetReleaseToCreate(LONG minimumCode, LONG& major, LONG& minor, LONG& bugfix);
  // Appends "CURRENT", then the texts of the creatable releases, newest first. Always S_OK.
  static HRESULT GetCreatableReleases(StringArray& names);
  // Whether this software may open a workspace of its release: never one at release 0.0.2 or
  // outside the table; a pre-release build only when the registry value "OpenDevGDBs" is 1.
  // E_POINTER for a null argument; a failure to find the release, or to read "OpenDevGDBs" as a
  // number, is returned.
  static HRESULT CanRunOnRelease(IWorkspace* workspace, VARIANT_BOOL* result);

  // One value of the settings key "Software\OVIX\Geodatabase\Settings" of the current user: a
  // REG_DWORD as VT_I4, a REG_SZ as VT_BSTR; a value of another type leaves `value` as it is, with
  // S_OK. E_FAIL when the key or the value is missing or the value is longer than 256 bytes.
  static HRESULT QueryGeodatabaseRegistry(const wchar_t* valueName, VARIANT& value);
  // Writes the default of every setting missing from the settings key, creating the key when
  // needed; values present are never changed. E_FAIL when the key cannot be opened or created or a
  // default cannot be written (the defaults written before stay).
  static HRESULT WriteDefaultGeodatabaseRegistry();
  // Fills a workspace's settings: for every setting its registry value (a REG_DWORD as VT_I4, a
  // REG_SZ as VT_BSTR, another type as an empty VARIANT), else its default. A name already in the
  // settings takes the new value and its old one is freed. Always S_OK.
  static HRESULT ReadGeodatabaseRegistry(GeodatabaseSettings& settings);
  // Frees every value and empties the settings, which stay usable.
  static void ReleaseGeodatabaseRegistry(GeodatabaseSettings& settings);
  // Whether the workspace is at the current release, the one new geodatabases are created at
  // (GetCurrentVersion with the minimum code 80). E_INVALIDARG for a null workspace, E_POINTER for
  // a null result; the result is first set to false; a failure to find the workspace's release is
  // returned. A workspace below the current release is not current; at or above it, it is, except
  // an enterprise geodatabase at the newest release, whose answer lies in its item catalog's
  // workspace item: E_NOTIMPL until the item catalog is built.
  static HRESULT IsCurrentRelease(IWorkspace* workspace, VARIANT_BOOL* result);

  // The install directory: the value "InstallDir" of the machine's key "Software\OVIX\CoreRuntime";
  // empty when the key or the value is missing.
  static String GetInstallDirectory();

  // Creates one system table in the workspace from its definition: a plain table with the
  // definition's columns (CreateTableBasic of IGeodatabaseWorkspaceImpl, default configuration
  // keyword), then each of its indexes added to the table opened by the same name. A null name
  // takes the definition's. E_FAIL when the field set or a field cannot be created; otherwise the
  // first failure of the workspace, the table or the item catalog's shape definition is returned,
  // and what was created before it stays.
  static HRESULT DefineTable(IWorkspace* workspace, const TableDef* definition,
                             const wchar_t* tableName);

  // A new relationship-class data element (CLSID_DERelationshipClass) whose catalog path joins the
  // parent path and the name, with the class names, labels, cardinality, notification, flags and
  // the four keys (null for a key not given) as given; the key type settings stay 0. The element
  // comes back with one reference, or null when it cannot be made; there is no result.
  static void DERelationshipClassFromArgumentList(
      const wchar_t* parentPath, const wchar_t* name, const wchar_t* originName,
      const wchar_t* destinationName, const wchar_t* forwardLabel, const wchar_t* backwardLabel,
      ovixRelCardinality cardinality, ovixRelNotification notification, SHORT isComposite,
      SHORT isAttributed, SHORT isAttachment, IFields* relationshipFields,
      const wchar_t* originPrimaryKey, const wchar_t* destinationPrimaryKey,
      const wchar_t* originForeignKey, const wchar_t* destinationForeignKey,
      IDERelationshipClassEx2** element);
};

}  // namespace geostore
