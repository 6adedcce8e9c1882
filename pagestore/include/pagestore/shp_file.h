// ShpFile: the geometry half of a shapefile: the main file (.shp), its index (.shx) and the
// projection file (.prj). Shape records are handled as bytes; their encoding belongs to callers.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pagestore/vfile.h>
#include <zyqcore/string.h>

namespace pagestore {

class OVIX_EXPORT ShpFile {
 public:
  enum ovixShapeTypeEnum {
    ovixShapeNull = 0,
    ovixShapePoint = 1,
    ovixShapePolyline = 3,
    ovixShapePolygon = 5,
    ovixShapeMultipoint = 8,
    ovixShapePointZ = 9,
    ovixShapePolylineZ = 10,
    ovixShapePointZM = 11,
    ovixShapePolylineZM = 13,
    ovixShapePolygonZM = 15,
    ovixShapeMultipointZM = 18,
    ovixShapePolygonZ = 19,
    ovixShapeMultipointZ = 20,
    ovixShapePointM = 21,
    ovixShapePolylineM = 23,
    ovixShapePolygonM = 25,
    ovixShapeMultipointM = 28,
    ovixShapeMultiPatchM = 31,
    ovixShapeMultiPatch = 32,
  };
  struct DOUBLERECT {
    double xmin, ymin, xmax, ymax;
  };
  struct DOUBLEZLINE {
    double zmin, zmax;
  };
  struct DOUBLEMLINE {
    double mmin, mmax;
  };

  explicit ShpFile(const std::wstring& path);
  explicit ShpFile(const String& path) : ShpFile(path.str()) {}
  ~ShpFile();
  ShpFile(const ShpFile&) = delete;
  ShpFile& operator=(const ShpFile&) = delete;

  bool IsOpen() const { return file_.IsOpen(); }
  bool Create(int shapeType, const DOUBLERECT* extent);
  bool Open(bool readOnly, bool share, bool memoryMap);
  bool Close();
  bool CommitChanges();
  void Flush();
  bool SetSharing(bool share);
  bool DeleteFileW();

  bool WriteHeader();
  bool OpenProjectionFile();
  bool WriteProjectionString();
  static bool IsUnknownCoordinateSystem(const std::wstring& text);

  int GetShapeType() const { return header_.shapeType; }
  int GetVersion() const { return header_.version; }
  int GetNumRecords() const { return numRecords_; }
  DOUBLERECT GetExtent() const { return header_.extent; }
  DOUBLEZLINE GetZExtent() const { return header_.z; }
  DOUBLEMLINE GetMExtent() const { return header_.m; }
  const std::wstring& GetProjectionString() const { return projection_; }

  bool SetExtent(const DOUBLERECT& extent, bool writeNow);
  bool SetZExtent(const DOUBLEZLINE& z, bool writeNow);
  bool SetMExtent(const DOUBLEMLINE& m, bool writeNow);
  bool SetProjectionString(const std::wstring& text, bool writeNow);

  int64_t GetRecordLength(int record) { return file_.GetRecordLength(record); }
  // The record's bytes in the object's buffer (or the mapping), null with length 0 when deleted
  // or unreadable. Valid until the next read.
  const uint8_t* ReadRecord(int record, int& length);
  bool ReadRecord(int record, uint8_t* buffer);
  bool GetRecordMemory(int record, const uint8_t*& pointer);
  bool WriteRecord(int record, const uint8_t* buffer, int length);
  bool InsertRecord(const uint8_t* buffer, int length);
  bool DeleteRecord(int record) { return !readOnly_ && file_.DeleteRecord(record); }
  bool IsRecordDeleted(int record) { return file_.IsRecordDeleted(record); }

  const std::wstring& GetPath() const { return path_; }

 private:
  struct Header {
    int32_t version = 1000;
    int32_t shapeType = 0;
    DOUBLERECT extent{0, 0, -1, -1};
    DOUBLEZLINE z{0, 0};
    DOUBLEMLINE m{0, 0};
  };
  std::wstring CompanionPath(const wchar_t* extension) const;
  void EncodeHeader(uint8_t bytes[72]) const;
  void DecodeHeader(const uint8_t bytes[72]);

  std::wstring path_;
  VFile file_;
  Header header_;
  bool headerChanged_ = false;
  bool projectionChanged_ = false;
  bool readOnly_ = true;
  bool share_ = false;
  int numRecords_ = -1;
  std::vector<uint8_t> buffer_;
  std::wstring projection_;
};

}  // namespace pagestore
