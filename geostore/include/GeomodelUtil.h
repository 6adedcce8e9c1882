// The geodatabase model's shared operations, all static: the table of known geodatabase releases,
// the lookups of a release in it and the release gates that compare two releases by their rows.
// Releases are ordered by their row in the table, never numerically: pre-release builds (a
// negative bugfix) stand before their release, -1 first, and there is no release 2.4.0.
#pragma once
#include <interfaces/system/tarvola_version.h>
#include <platform/api.h>
#include <platform/oleauto.h>

struct IWorkspace;
struct IFields;
struct IDERelationshipClassEx2;
enum ovixRelCardinality : int32_t;
enum ovixRelNotification : int32_t;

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
  static HRESULT IsAtOrAboveRelease(LONG major, LONG minor, LONG bugfix, LONG refMajor, LONG refMinor,
                                    LONG refBugfix, VARIANT_BOOL* result);
  // Whether the workspace's release is at or above (or at or below) the given one. E_POINTER for a
  // null workspace or result; the result is first set to false; E_INVALIDARG when the given
  // release or the workspace's is not in the table; a failure to find the workspace's release is
  // returned.
  static HRESULT IsAtOrAboveRelease(IWorkspace* workspace, LONG major, LONG minor, LONG bugfix,
                                    VARIANT_BOOL* result);
  static HRESULT IsAtOrBelowRelease(IWorkspace* workspace, LONG major, LONG minor, LONG bugfix,
                                    VARIANT_BOOL* result);

  // The persistence version of the workspace's release; the newest (4) when the release cannot be
  // found or is not in the table.
  static ovixTarvolaVersion CurrentTarvolaVersionForPersistence(IWorkspace* workspace);

  // A new relationship-class data element (CLSID_DERelationshipClass) whose catalog path joins the
  // parent path and the name, with the class names, labels, cardinality, notification, flags and
  // the four keys (null for a key not given) as given; the key type settings stay 0. The element
  // comes back with one reference, or null when it cannot be made; there is no result.
  static void DERelationshipClassFromArgumentList(const wchar_t* parentPath, const wchar_t* name,
                                                  const wchar_t* originName, const wchar_t* destinationName,
                                                  const wchar_t* forwardLabel, const wchar_t* backwardLabel,
                                                  ovixRelCardinality cardinality, ovixRelNotification notification,
                                                  SHORT isComposite, SHORT isAttributed, SHORT isAttachment,
                                                  IFields* relationshipFields, const wchar_t* originPrimaryKey,
                                                  const wchar_t* destinationPrimaryKey,
                                                  const wchar_t* originForeignKey,
                                                  const wchar_t* destinationForeignKey,
                                                  IDERelationshipClassEx2** element);
};
